#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <thread>

#include "env/uNvPaths.h"
#include "log/uNvWriteToLog.h"
#include "platform/files.h"
#include "platform/locked_append.h"
#include "system_fixture.h"
#include "temp_dir.h"

// One managed-log line beside its floor: the bare locked append of the same
// bytes (open, exclusive lock, write, close), which every line must pay.
namespace {

const char* const kShellFolders =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
const std::string kMessage = "Copiando: C:\\origen\\script.sql a: C:\\destino\\script.sql";

// A machine of its own: the common folder in a temporary folder and a
// Log.Ini that writes every type into a file that never rolls over.
class Sandbox {
 public:
  Sandbox() {
    registry_.Set(platform::RegistryRoot::kLocalMachine, kShellFolders, "Common AppData",
                  dir_.path() + "common");
    const char d = platform::kPathDelimiter;
    folder_ = dir_.path() + "common" + d + "Velmo" + d;
    (void)platform::CreateFolders(folder_);
    testing_support::WriteFile(folder_ + "Log.Ini",
                               "[LogFileHelp]\r\n**\r\n[GLOBAL]\r\nArchivo_Texto_Nivel=-1\r\n"
                               "Archivo_Texto_Tama\xF1o_Maximo=0\r\n");
  }
  std::string File(const std::string& name) const { return folder_ + name; }

 private:
  testing_support::TempDir dir_;
  testing_support::RegistryFixture registry_;
  std::string folder_;
};

std::unique_ptr<Sandbox> shared;

void Setup(const benchmark::State&) {
  shared = std::make_unique<Sandbox>();
  TNvPaths::ClearCommonAppDataCache();
}
void Teardown(const benchmark::State&) { shared.reset(); }

void BM_RawLockedAppend(benchmark::State& state) {
  const std::string file = shared->File("raw.log");
  const std::string line = "2026/12/16 10:00:00:000 | 123456 | T_MNSJ | " + kMessage + "\r\n";
  for (auto _ : state) {
    // A held file is tried again at once: the floor has no waits.
    while (!platform::AppendExclusive(file, line).ok()) std::this_thread::yield();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ManagedLogWrite(benchmark::State& state) {
  TManagedLogFile::ClearThreadData();
  for (auto _ : state) benchmark::DoNotOptimize(LogFile().Write(ltMsg, kMessage));
  state.SetItemsProcessed(state.iterations());
  TManagedLogFile::ClearThreadData();
}

}  // namespace

BENCHMARK(BM_RawLockedAppend)->Setup(Setup)->Teardown(Teardown)->UseRealTime();
BENCHMARK(BM_ManagedLogWrite)->Setup(Setup)->Teardown(Teardown)->UseRealTime();
// Writers that meet at the same file: each thread opens and locks it on its
// own, as separate processes do.
BENCHMARK(BM_RawLockedAppend)->Setup(Setup)->Teardown(Teardown)->ThreadRange(2, 8)->UseRealTime();
BENCHMARK(BM_ManagedLogWrite)->Setup(Setup)->Teardown(Teardown)->ThreadRange(2, 8)->UseRealTime();
