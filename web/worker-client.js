// The page's one way to talk to a worker (table-worker.js): a client holds one worker, started
// when it is first needed and again after it was ended or failed, and gives each job sent to it a
// promise. The job's id is the client's own; the worker's answers to it are matched by that id:
// 'progress' goes to the job's `onProgress`, 'error' rejects its promise (with the error's name and
// message, as the worker gives them), 'cancelled' rejects it with an AbortError whose `answer` is
// the worker's message (the job's progress at its stop), and any other answer resolves it.
//
// Cancel: the job is told to stop (a 'cancel' message), which it does at its next look at its
// messages; the worker is ended once the job has answered (that it stopped, or its end where that
// came first), so that it is idle then and ends at once (a worker is ended only between two of its
// tasks in Chromium, or about 2 s later), or after `stopTimeout` where it does not answer. The
// worker's other jobs, if any, end with it (AbortError).
//
// A worker that fails (a script that cannot load, an error nothing caught) is ended, and each of
// its jobs rejected with an Error named 'WorkerError', whose message is the browser's (or says
// that it could not be started).

import { startTableWorker } from './page-version.js';

// How long a worker told to stop has to answer before it is ended anyway (one that does not look
// at its messages: a fault, as every job of table-worker.js looks after each slice of its work).
export const stopTimeout = 2000;

function abortError(message, answer = null) {
  const error = new DOMException(message, 'AbortError');
  error.answer = answer;
  return error;
}

export class WorkerClient {
  #worker = null;
  #jobs = new Map(); // id: {resolve, reject, onProgress}
  #lastId = 0;

  // The worker, started where there is none.
  #running() {
    if (this.#worker) {
      return this.#worker;
    }
    const worker = startTableWorker();
    worker.addEventListener('message', ({ data }) => this.#answer(data));
    worker.addEventListener('error', (event) => {
      event.preventDefault();
      if (this.#worker !== worker) {
        return;
      }
      const error = new Error(event.message || 'it could not be started');
      error.name = 'WorkerError';
      this.#endWorker(error);
    });
    this.#worker = worker;
    return worker;
  }

  #answer(data) {
    const job = this.#jobs.get(data?.id);
    if (!job) {
      return; // a job given up, or one that was never this client's
    }
    if (data.type === 'progress') {
      job.onProgress?.(data);
      return;
    }
    this.#jobs.delete(data.id);
    if (data.type === 'error') {
      const error = new Error(data.message);
      error.name = data.name;
      job.reject(error);
    } else if (data.type === 'cancelled') {
      job.reject(abortError('cancelled', data));
    } else {
      job.resolve(data);
    }
  }

  // Ends the worker now; each of its jobs is rejected with `error`.
  #endWorker(error) {
    const worker = this.#worker;
    this.#worker = null;
    worker?.terminate();
    const jobs = [...this.#jobs.values()];
    this.#jobs.clear();
    for (const job of jobs) {
      job.reject(error);
    }
  }

  // Starts the worker now, where none runs, so that it has loaded by the first job sent to it.
  start() {
    this.#running();
    return this;
  }

  // Sends the job `message` (its fields but the id, which the client gives) to the worker.
  // Returns {id, promise, cancel()}: `promise` settles with the job's answer as above, and
  // `cancel()` stops it and ends the worker, resolving once the worker is ended.
  request(message, { onProgress } = {}) {
    const worker = this.#running();
    const id = ++this.#lastId;
    const promise = new Promise((resolve, reject) => {
      this.#jobs.set(id, { resolve, reject, onProgress });
    });
    worker.postMessage({ ...message, id });
    return { id, promise, cancel: () => this.#cancel(id, worker) };
  }

  // Gives up the job `id` without stopping it: its answers are ignored from now on, and its
  // promise never settles (a job replaced by a later one, whose worker goes on).
  forget(id) {
    this.#jobs.delete(id);
  }

  #cancel(id, worker) {
    if (this.#worker !== worker) {
      return Promise.resolve(); // the worker is gone already
    }
    return new Promise((resolve) => {
      let timer = null;
      const end = () => {
        clearTimeout(timer);
        worker.removeEventListener('message', answered);
        worker.removeEventListener('error', end);
        if (this.#worker === worker) {
          this.#endWorker(abortError('the worker was ended'));
        } else {
          worker.terminate();
        }
        resolve();
      };
      const answered = ({ data }) => {
        if (data?.id === id && data.type !== 'progress') {
          end();
        }
      };
      timer = setTimeout(end, stopTimeout);
      worker.addEventListener('message', answered);
      worker.addEventListener('error', end);
      worker.postMessage({ type: 'cancel', id });
    });
  }

  // Stops the worker: cancels its last job still running, as its cancel() does, or ends it at
  // once where none runs; resolves once it is ended.
  stop() {
    const running = [...this.#jobs.keys()];
    if (running.length === 0) {
      this.end();
      return Promise.resolve();
    }
    return this.#cancel(running.at(-1), this.#worker);
  }

  // Ends the worker at once, its jobs with it (AbortError); a later request starts another.
  end() {
    if (this.#worker) {
      this.#endWorker(abortError('the worker was ended'));
    }
  }
}
