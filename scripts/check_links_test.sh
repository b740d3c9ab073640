#!/usr/bin/env bash
# Tests scripts/check_links.sh on small pages made here: for each kind of link (a page, a page and
# one of its headings, a heading of the same page, a folder), one that leads somewhere passes and
# one that does not fails, naming the line the link starts on, after fenced code blocks and code
# spans, and why. Links in code lead nowhere and are not checked.
#
#   scripts/check_links_test.sh
set -euo pipefail
check=$(realpath "$(dirname "$0")/check_links.sh")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The page linked to: headings as GitHub makes their anchors, one repeated, one in a code block.
cat >other.md <<'EOF'
# The other page

## A heading

## The `dice` command, and its (options)!

## Again

## Again

```md
## Fenced
```
EOF
mkdir folder
touch folder/file.txt

# Each case: what the check says of the link (ok, or why it leads nowhere), then the link as it
# stands in the page, on lines of its own (a link's text may run over lines).
cases=(
  "ok|[the other page](other.md)"
  "leads to gone.md, which is not there|[a page that is not there](gone.md)"
  "ok|[a heading of it](other.md#a-heading)"
  "ok|[a heading with code and punctuation](other.md#the-dice-command-and-its-options)"
  "ok|[a repeated heading](other.md#again-1)"
  "names a heading that other.md has not (#again-2)|[a repeat that is not there](other.md#again-2)"
  "names a heading that other.md has not (#fenced)|[a heading in code](other.md#fenced)"
  "names a heading that other.md has not (#nowhere)|[a heading it has not](other.md#nowhere)"
  "leads to gone.md, which is not there|[a heading of a page that is not there](gone.md#a-heading)"
  "ok|[a heading of this page](#this-page)"
  "ok|[one further down](#further-down)"
  "names a heading that page.md has not (#a-heading)|[a heading of the other page, as if here](#a-heading)"
  "ok|[a folder](folder)"
  "names a heading of folder, which is no Markdown page|[a heading of a folder](folder#a-heading)"
  "ok|![a picture](folder/file.txt \"its title\")"
  "leads to folder/gone.png, which is not there|![a picture that is not there](folder/gone.png)"
  "leads out of the folder checked|[above](../other.md)"
  "leads to gone.md, which is not there|[a text over
two lines](gone.md)"
  "ok|[a scheme](https://example.org/gone.md)"
)

failures=0
for case in "${cases[@]}"; do
  expected=${case%%|*}
  link_text=${case#*|}
  # The link after fenced blocks of both kinds and code spans holding links that lead nowhere,
  # each of several lines, so that a line number counted without them is wrong.
  # shellcheck disable=SC2016 # Markdown's code spans, not the shell's
  {
    printf '# This page\n\nCode first: `[in a span](gone.md)`.\n\n```sh\n'
    printf '[in a block](gone.md)\nline\nline\n```\n\n  ~~~\n  [in another](gone.md)\n  line\n  ~~~\n\n'
    printf 'Before the link.\n%s\nAfter it, `[in a span](gone.md)`.\n\n```\nline\n```\n\n' "$link_text"
    printf '## Further down\n'
  } >page.md
  line=$(grep -nF -- "${link_text%%$'\n'*}" page.md | cut -d: -f1)
  link=$(sed -E 's/.*\]\(([^ )]*).*/\1/' <<<"${link_text##*$'\n'}")
  status=0
  bash "$check" page.md >out.log 2>err.log || status=$?
  if [ "$expected" = ok ]; then
    if ((status != 0)) || [ -s err.log ]; then
      echo "FAIL $link_text: should pass, but: $(cat err.log)" >&2
      failures=$((failures + 1))
    fi
  else
    want="FAIL page.md:$line: the link ($link) $expected"
    if ((status == 0)) || [ "$(head -n 1 err.log)" != "$want" ]; then
      echo "FAIL $link_text: should say \"$want\", but: $(cat out.log err.log)" >&2
      failures=$((failures + 1))
    fi
  fi
done
((failures == 0)) || exit 1
echo "ok   scripts/check_links.sh on ${#cases[@]} links: passes those that lead somewhere, fails the others naming their lines"
