# Renders the manual page PAGE as plain text into TEXT, with CR LF line ends, for readers without
# man (the Windows .zip): the page's Windows text (register "windows" set), whose examples are
# typed at a Command Prompt and which speaks of Ctrl-Z and of no signal.
# Run as: cmake -DGROFF=... -DPAGE=... -DTEXT=... -P render_manual.cmake
execute_process(COMMAND "${GROFF}" -t -man -Tascii -rwindows=1 -P-cbou "${PAGE}"
                OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${TEXT}" "${text}")
