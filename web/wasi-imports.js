// The few WASI functions that dice_table.wasm imports, for a page's worker, where no WASI runtime
// exists. The table's functions read nothing and open no file: the C library asks for the
// environment (there is none) and may write to standard error, which goes to the console.

const ESUCCESS = 0;
const EBADF = 8;
const ESPIPE = 70;

// Thrown by proc_exit: the module asked to end, which a library module does only on a fault.
export class WasiExit extends Error {
  constructor(code) {
    super(`dice_table.wasm exited with status ${code}`);
    this.code = code;
  }
}

// The import object for a module instantiated with it; `memory()` gives the instance's memory,
// which exists only once the instance does.
export function wasiImports(memory) {
  const view = () => new DataView(memory().buffer);
  const decoder = new TextDecoder();
  return {
    wasi_snapshot_preview1: {
      environ_sizes_get(countAddress, sizeAddress) {
        view().setUint32(countAddress, 0, true);
        view().setUint32(sizeAddress, 0, true);
        return ESUCCESS;
      },
      environ_get() {
        return ESUCCESS;
      },
      fd_write(fd, iovs, iovCount, writtenAddress) {
        if (fd !== 1 && fd !== 2) {
          return EBADF;
        }
        let written = 0;
        let text = '';
        for (let i = 0; i < iovCount; i++) {
          const base = view().getUint32(iovs + 8 * i, true);
          const length = view().getUint32(iovs + 8 * i + 4, true);
          text += decoder.decode(new Uint8Array(memory().buffer, base, length));
          written += length;
        }
        console.warn(text);
        view().setUint32(writtenAddress, written, true);
        return ESUCCESS;
      },
      fd_seek() {
        return ESPIPE;
      },
      fd_close() {
        return ESUCCESS;
      },
      proc_exit(code) {
        throw new WasiExit(code);
      },
    },
  };
}
