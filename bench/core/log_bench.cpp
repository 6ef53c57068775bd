// One ILog.Print line with auto flush on (the line is forced to disk) and
// off, against the bare system calls it is made of: write() of the same bytes,
// and write() followed by fdatasync(). The files go to the temporary folder
// (TMPDIR), which must be on a real disk for the flush to mean anything.
//
//   bench_core_log --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//       --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/log.h"

namespace {

const char* kMessage = "Engine  : Main Loop start";
// What the log writes for kMessage: a stamp of 7 characters, the message, CR LF.
const std::string kLine = std::string("[------0] ") + kMessage + "\r\n";

std::string BenchFile(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("brimel-bench-") + name)).string();
}

void BM_LogPrint(benchmark::State& state) {
  std::string path = BenchFile("log.txt");
  TLog* log = new TLog;
  log->AddRef();
  if (!log->Open(path.c_str())) {
    state.SkipWithError("cannot create the log file");
    log->Release();
    return;
  }
  log->AutoFlush(state.range(0) != 0);
  for (auto _ : state) log->Print(kMessage);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLine.size()));
  log->Release();
  std::filesystem::remove(path);
}
BENCHMARK(BM_LogPrint)->ArgName("autoflush")->Arg(0)->Arg(1);

void BM_BareWrite(benchmark::State& state) {
  std::string path = BenchFile("bare.txt");
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    state.SkipWithError("cannot create the file");
    return;
  }
  bool sync = state.range(0) != 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(write(fd, kLine.data(), kLine.size()));
    if (sync) fdatasync(fd);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLine.size()));
  close(fd);
  std::filesystem::remove(path);
}
BENCHMARK(BM_BareWrite)->ArgName("fdatasync")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
