// The little of Node's own declarations that the typed use needs, as no @types/node is at hand.

declare module 'node:stream' {
  export class Readable {
    pipe<T>(destination: T): T;
    [Symbol.asyncIterator](): AsyncIterator<any>;
  }
}
declare module 'node:url' {
  export class URL {
    constructor(input: string);
    href: string;
  }
}
declare const process: { stdout: unknown };
declare const console: { log(...values: unknown[]): void };
