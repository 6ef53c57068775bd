// Starts a program built on the engine once its module and files are ready:
// its main, wrapped by the engine's entry unit, runs on the page's main
// thread and may hand the browser its turn at any depth (Asyncify), so it
// is called as an asynchronous export. The page learns how it ended from
// Module.brimelStatus ('running', 'exited', 'failed'), Module.brimelExitCode
// and Module.onBrimelExit(code, error), when it sets that.
if (!ENVIRONMENT_IS_PTHREAD) {
  Module['postRun'] = [].concat(Module['postRun'] || [], [function brimelStart() {
    const name = Module['thisProgram'] || 'program';
    const argv0 = allocateUTF8(name);
    const argv = _malloc(8);
    HEAP32[argv >> 2] = argv0;
    HEAP32[(argv >> 2) + 1] = 0;
    Module['brimelStatus'] = 'running';
    const done = (code, error) => {
      Module['brimelStatus'] = error ? 'failed' : 'exited';
      Module['brimelExitCode'] = code;
      if (Module['onBrimelExit']) Module['onBrimelExit'](code, error);
    };
    Promise.resolve(ccall('__wrap_main', 'number', ['number', 'number', 'number'], [1, argv, 0],
                          { async: true }))
      .then((code) => done(code, null), (error) => done(-1, error));
  }]);
}
