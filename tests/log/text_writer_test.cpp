/*
 * Exercises the text writer behind the log directly: the header on a first write, type tags,
 * indentation of start and down lines, the process and user prefixes, blank messages, rollover to
 * a .bak generation, retries on held files, and concurrent writers on one file. Most tests build a
 * TParametrizedLogFile through Writer, with level -1 and identifier 4242. They then compare the
 * file, with its time stamps masked, against fixtures expanded through Expand. CountedWaits
 * replaces the writer's retry sleep through TTextWriter::SetRetryWait and records each wait. The
 * property tests feed TPropertyTextWriter key=value text separated by CR LF.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "file_hold.h"
#include "log/uNvWriteToLog.h"
#include "log_sandbox.h"
#include "platform/files.h"
#include "platform/text_encoding.h"
#include "temp_dir.h"

namespace {

using log_testing::Expand;
using log_testing::Fixture;
using log_testing::LogSandbox;
using log_testing::MaskTimeStamps;
using testing_support::ReadFile;
using testing_support::WriteFile;

// A writer configured like the managed log configures one: every type
// written, into `file` of `folder`.
std::unique_ptr<TParametrizedLogFile> Writer(const std::string& folder, const std::string& file,
                                             const std::string& extra = "") {
  RParamLogFile param;
  param.Path = folder;
  param.FileName = file;
  // Level -1 admits every type; any extra settings follow after a CR LF.
  param.TextWriter = "Archivo_Texto_Nivel=-1\r\n" + extra;
  // A fixed identifier fills the {ID} placeholder of the fixtures with a known value.
  param.ThreadID = "4242";
  return std::make_unique<TParametrizedLogFile>(param);
}

TEST(TextWriter, FirstWriteStartsTheFileWithItsHeader) {
  LogSandbox box;
  auto log = Writer(box.Root(), "first.log");
  // "ő" has no place in the ANSI code page.
  EXPECT_TRUE(log->Write(ltError, "Falló la conexión ñandú ő"));
  // The check comes after the write, so the write runs on every code page; only the byte
  // comparison depends on code page 1252.
  if (platform::AnsiCodePage() != 1252) GTEST_SKIP() << "the fixture is in code page 1252";
  EXPECT_EQ(MaskTimeStamps(ReadFile(box.Root() + "first.log")),
            Expand(Fixture("header.txt") + Fixture("first_line.txt"), {{"ID", "4242"}}));
}

TEST(TextWriter, EveryTypeCarriesItsTag) {
  LogSandbox box;
  auto log = Writer(box.Root(), "types.log");
  // Walks every enum value from ltForced to ltEventViewer, so all_types.txt needs one line per
  // value, named by the number in the message.
  for (int type = ltForced; type <= ltEventViewer; ++type) {
    EXPECT_TRUE(log->Write(static_cast<TLogType>(type), std::string("m") + std::to_string(type)))
        << type;
  }
  EXPECT_EQ(MaskTimeStamps(ReadFile(box.Root() + "types.log")),
            Expand(Fixture("header.txt") + Fixture("all_types.txt"), {{"ID", "4242"}}));
}

TEST(TextWriter, StartAndDownLinesIndentWithinOneWriter) {
  LogSandbox box;
  // The two-space indentation is quoted so that its spaces are kept.
  auto log = Writer(box.Root(), "tabs.log", "Archivo_Texto_Identacion=\"  \"");
  const std::vector<std::pair<TLogType, std::string>> lines = {
      {ltStart, "a"}, {ltMsg, "b"},  {ltStart, "c"}, {ltMsg, "d"},
      {ltDown, "e"},  {ltDown, "f"}, {ltMsg, "g"}};
  // Blank and filtered-out lines leave the depth alone.
  EXPECT_FALSE(log->Write(ltStart, "   "));
  // The depth grows with each ltStart and shrinks with each ltDown, and indentation.txt fixes
  // where each line lands.
  for (const auto& [type, text] : lines) EXPECT_TRUE(log->Write(type, text));
  EXPECT_EQ(MaskTimeStamps(ReadFile(box.Root() + "tabs.log")),
            Expand(Fixture("header.txt") + Fixture("indentation.txt"), {{"ID", "4242"}}));
}

TEST(TextWriter, ShowsProcessNameAndUserWhenAsked) {
  LogSandbox box;
  TTextWriter writer;
  // Settings go straight into the writer's property set, with the user display turned on by
  // "True".
  writer.PropText().SetProps(
      "Archivo_Texto_Mostrar_Usuario=True\r\nThreadID=4242\r\nArchivo_Texto_Directorio=" +
      box.Root() + "\r\nArchivo_Texto_Nombre=user.log");
  writer.PropText().SetShowProcessName(true);
  writer.SetCurrentUserName("CASA\\ana");
  // The file is present before the write, so the writer does not add a header to it.
  WriteFile(box.Root() + "user.log", "");  // no header
  EXPECT_TRUE(writer.Write("con usuario"));
  EXPECT_EQ(MaskTimeStamps(ReadFile(box.Root() + "user.log")),
            Expand(Fixture("prefixed_line.txt"), {{"ID", "4242"}}));
}

TEST(TextWriter, BlankMessageWritesOnlyTheHeader) {
  LogSandbox box;
  auto log = Writer(box.Root(), "blank.log");
  // The refused first write still creates the file with its header, and the second refusal does
  // not repeat it.
  EXPECT_FALSE(log->Write(ltForced, " \t "));
  EXPECT_EQ(MaskTimeStamps(ReadFile(box.Root() + "blank.log")),
            Expand(Fixture("header.txt"), {{"ID", "4242"}}));
  EXPECT_FALSE(log->Write(ltForced, ""));
  EXPECT_EQ(MaskTimeStamps(ReadFile(box.Root() + "blank.log")),
            Expand(Fixture("header.txt"), {{"ID", "4242"}}));
}

TEST(TextWriter, RollsOverPastTheSizeLimit) {
  struct Case {
    int max_size;
    size_t bytes;
    bool rolls;
    const char* name = "App.log";
    const char* backup = "App.bak";
  };
  // Limits are in KB of 1024 bytes, and the file rolls only when its size before the write is
  // above the limit: 1048576 bytes at 1024 KB stays, 1048577 rolls. A limit of zero or below turns
  // rollover off.
  const Case cases[] = {{1024, 1048576, false},
                        {1024, 1048577, true},
                        {1, 1024, false},
                        {1, 1025, true},
                        {0, 5000, false},
                        {-3, 5000, false},
                        {1, 1025, true, "App", "App.bak"},  // a name without extension
                        {1, 1025, true, "App.a.log", "App.a.bak"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.max_size) + " KB, " +
                 std::to_string(c.bytes) + " bytes");
    LogSandbox box;
    const std::string file = box.Root() + c.name, backup = box.Root() + c.backup;
    const std::string old(c.bytes, 'x');
    WriteFile(file, old);
    // An earlier generation is present, so a rollover has to replace it.
    WriteFile(backup, "older generation");
    auto log =
        Writer(box.Root(), c.name, "Archivo_Texto_Tamaño_Maximo=" + std::to_string(c.max_size));
    EXPECT_TRUE(log->Write(ltMsg, "next"));
    std::string now = ReadFile(file);
    if (c.rolls) {
      // The old bytes move whole into the backup, the older generation is gone, and the new file
      // starts with a header.
      EXPECT_EQ(ReadFile(backup), old);
      EXPECT_EQ(MaskTimeStamps(now), Expand(Fixture("header.txt"), {{"ID", "4242"}}) +
                                         "{TS} | 4242 | T_MNSJ | next\r\n");
    } else {
      EXPECT_EQ(ReadFile(backup), "older generation");
      // Without rollover the line is appended right after the old bytes, with no header.
      EXPECT_EQ(now.substr(0, old.size()), old);
      EXPECT_EQ(MaskTimeStamps(now.substr(old.size())), "{TS} | 4242 | T_MNSJ | next\r\n");
    }
  }
}

TEST(TextWriter, RolloverThatFailsIsTriedAgainAtTheNextWrite) {
  namespace fs = std::filesystem;
  LogSandbox box;
  const std::string file = box.Root() + "App.log", backup = box.Root() + "App.bak";
  const std::string old(2000, 'x');
  WriteFile(file, old);
  WriteFile(backup, "kept");
  // A read-only backup cannot be replaced, so the rename cannot happen.
  fs::permissions(testing_support::FsPath(backup), fs::perms::owner_write,
                  fs::perm_options::remove);
  auto log = Writer(box.Root(), "App.log", "Archivo_Texto_Tamaño_Maximo=1");
  // The failed rollover does not fail the write: the line goes onto the end of the oversized file.
  EXPECT_TRUE(log->Write(ltMsg, "one"));
  EXPECT_EQ(ReadFile(backup), "kept");
  EXPECT_EQ(MaskTimeStamps(ReadFile(file).substr(old.size())), "{TS} | 4242 | T_MNSJ | one\r\n");

  fs::permissions(testing_support::FsPath(backup), fs::perms::owner_write, fs::perm_options::add);
  // Once the backup is writable again, this write rolls: the backup gets the old bytes plus line
  // "one", and the new file starts over with a header.
  EXPECT_TRUE(log->Write(ltMsg, "two"));
  EXPECT_EQ(MaskTimeStamps(ReadFile(backup).substr(old.size())), "{TS} | 4242 | T_MNSJ | one\r\n");
  EXPECT_EQ(MaskTimeStamps(ReadFile(file)),
            Expand(Fixture("header.txt"), {{"ID", "4242"}}) + "{TS} | 4242 | T_MNSJ | two\r\n");
}

// Counts the writer's waits instead of sleeping; `on_wait` runs at each.
// Writers on several threads may wait at once.
class CountedWaits {
 public:
  // The hook captures nothing and finds this instance through the static slot, so only one
  // CountedWaits can be current at a time. The mutex guards waits because writers on several
  // threads may call the hook at once.
  explicit CountedWaits(std::function<void(int)> on_wait = nullptr) {
    Current() = this;
    on_wait_ = std::move(on_wait);
    TTextWriter::SetRetryWait([](std::chrono::microseconds wait) {
      CountedWaits* self = Current();
      std::lock_guard<std::mutex> lock(self->mutex_);
      self->waits.push_back(wait);
      // on_wait_ gets the number of waits so far, starting at 1, and runs while the lock is held.
      if (self->on_wait_) self->on_wait_(static_cast<int>(self->waits.size()));
    });
  }
  // The writer's own wait is restored before the slot is cleared, so the hook is never left
  // reading a null slot.
  ~CountedWaits() {
    TTextWriter::SetRetryWait(nullptr);
    Current() = nullptr;
  }
  // Public so that tests can check each recorded wait after the writes return.
  std::vector<std::chrono::microseconds> waits;

 private:
  // A function-local static serves as a class-wide slot without a separate definition.
  static CountedWaits*& Current() {
    static CountedWaits* current = nullptr;
    return current;
  }
  std::function<void(int)> on_wait_;
  std::mutex mutex_;
};

TEST(TextWriter, BusyFileIsRetriedThenTheLineIsDropped) {
  LogSandbox box;
  const std::string file = box.Root() + "busy.log";
  WriteFile(file, "held\r\n");
  auto log = Writer(box.Root(), "busy.log");
  {
    testing_support::ExclusiveFileHold hold(file);
    CountedWaits waits;
    // The hold lasts through every retry, so the write gives up and returns false.
    EXPECT_FALSE(log->Write(ltMsg, "dropped"));
    // Given up once the waits make 400 ms; short waits first, none over
    // 100 ms.
    std::chrono::microseconds total{0};
    for (auto wait : waits.waits) {
      EXPECT_LE(wait, std::chrono::milliseconds(100));
      total += wait;
    }
    EXPECT_EQ(total, std::chrono::milliseconds(400));
    EXPECT_LE(waits.waits.front(), std::chrono::milliseconds(1));
  }
  // Nothing was appended while the file was held.
  EXPECT_EQ(ReadFile(file), "held\r\n");

  // Released during the retries: the line gets in at the next attempt.
  testing_support::ExclusiveFileHold hold(file);
  // The hold is released in the second wait, so the attempt after it succeeds and no third wait
  // happens.
  CountedWaits waits([&](int wait) {
    if (wait == 2) hold.Release();
  });
  EXPECT_TRUE(log->Write(ltMsg, "late"));
  EXPECT_EQ(waits.waits.size(), 2u);
  // substr(6) skips the original "held\r\n".
  EXPECT_EQ(MaskTimeStamps(ReadFile(file).substr(6)), "{TS} | 4242 | T_MNSJ | late\r\n");
}

TEST(TextWriter, FolderThatCannotBeMadeDropsTheLine) {
  LogSandbox box;
  // A file stands where the folder should be, so the folder cannot be created.
  WriteFile(box.Root() + "plain", "a file, not a folder");
  auto log = Writer(box.Root() + "plain", "x.log");
  EXPECT_FALSE(log->Write(ltForced, "nowhere"));

  // No default folder either.
  box.SetCommonAppData(box.Root() + "plain");
  auto homeless = Writer("", "x.log");
  EXPECT_EQ(homeless->GetPath(), "");
  EXPECT_FALSE(homeless->Write(ltForced, "nowhere"));
}

TEST(TextWriter, SeparateWritersNeverInterleaveInsideALine) {
  LogSandbox box;
  const std::string file = box.Root() + "shared.log";
  WriteFile(file, "");  // no headers to race for
  constexpr int kThreads = 4, kLines = 150;
  const std::string payload(300, 'p');
  std::atomic<int> written{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread has its own writer, so only the file access itself keeps their lines apart.
      auto log = Writer(box.Root(), "shared.log");
      std::string message = "w";
      message.append(std::to_string(t)).append(" ").append(payload);
      for (int i = 0; i < kLines; ++i) {
        if (log->Write(ltMsg, message)) ++written;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::string masked = MaskTimeStamps(ReadFile(file));
  int lines = 0;
  for (size_t start = 0, end; (end = masked.find("\r\n", start)) != std::string::npos;
       start = end + 2, ++lines) {
    std::string line = masked.substr(start, end - start);
    // 26 is the masked prefix "{TS} | 4242 | T_MNSJ | " of 23 characters plus "w", the one-digit
    // thread number and a space.
    EXPECT_TRUE(line.starts_with("{TS} | 4242 | T_MNSJ | w") && line.ends_with(" " + payload) &&
                line.size() == 26 + payload.size())
        << line;
  }
  // Every complete line in the file must match a write reported as successful, and the other way
  // round.
  EXPECT_EQ(lines, written.load());
  EXPECT_GT(written.load(), 0);
}

// Writers that meet a rollover: each starts full, so exactly one rollover
// happens and nothing is deleted; every line reported written must then be
// in the file or its kept generation exactly once, never lost in a file
// that was renamed away between its open and its lock.
TEST(TextWriter, ConcurrentWritersAcrossARolloverLoseNoLine) {
  CountedWaits waits;  // held files are tried again at once
  constexpr int kTrials = 40, kThreads = 4, kLines = 3;
  for (int trial = 0; trial < kTrials; ++trial) {
    LogSandbox box;
    const std::string file = box.Root() + "roll.log", backup = box.Root() + "roll.bak";
    // The file starts exactly at the 4 KB limit: the first line pushes it over, a later write
    // rolls it once, and the few lines after that stay well below the limit.
    WriteFile(file, std::string(4096, 'x'));
    std::atomic<bool> go{false};
    std::vector<std::vector<std::string>> written(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        auto log = Writer(box.Root(), "roll.log", "Archivo_Texto_Tamaño_Maximo=4");
        while (!go) std::this_thread::yield();
        for (int i = 0; i < kLines; ++i) {
          std::string message = "t";
          message.append(std::to_string(t)).append(" line ").append(std::to_string(i));
          if (log->Write(ltMsg, message)) written[t].push_back(message);
        }
      });
    }
    go = true;
    for (std::thread& thread : threads) thread.join();
    // A line may sit in either generation, so both files are searched as one text.
    const std::string all = ReadFile(file) + (platform::FileExists(backup) ? ReadFile(backup) : "");
    for (const auto& messages : written) {
      for (const std::string& message : messages) {
        const std::string line = " | T_MNSJ | " + message + "\r\n";
        size_t first = all.find(line);
        EXPECT_NE(first, std::string::npos) << "trial " << trial << ": lost " << message;
        if (first != std::string::npos) {
          // A second match means a line reported once was stored twice.
          EXPECT_EQ(all.find(line, first + 1), std::string::npos)
              << "trial " << trial << ": twice " << message;
        }
      }
    }
  }
}

TEST(TextWriter, TimeStampUsesTheGivenSeparators) {
  const platform::DateTime at{2024, 3, 5, 7, 8, 9, 45};
  // The date takes the first separator and the time the second, which also comes before the
  // zero-padded milliseconds: 45 ms prints as 045.
  EXPECT_EQ(FormatLogTimeStamp(at, "/", ":"), "2024/03/05 07:08:09:045");
  EXPECT_EQ(FormatLogTimeStamp(at, "-", "."), "2024-03-05 07.08.09.045");
}

TEST(PropertyTextWriter, FreshSetGivesItsDefaults) {
  LogSandbox box;
  TPropertyTextWriter props;
  // GetProps writes the keys in a fixed order, with CR LF between them and none after the last,
  // and quotes the indentation.
  EXPECT_EQ(props.GetProps(),
            "Archivo_Texto_Nivel=1\r\n"
            "Archivo_Texto_Mostrar_Usuario=0\r\n"
            "Archivo_Texto_Tamaño_Maximo=1024\r\n"
            "Archivo_Texto_Directorio=" +
                box.LogsFolder() +
                "\r\n"
                "Archivo_Texto_Nombre=" +
                log_testing::ProcessName() +
                ".log\r\n"
                "Archivo_Texto_Identacion=\" \"");
  // Just building the set creates the default logs folder.
  EXPECT_TRUE(platform::FileExists(box.LogsFolder()));
}

TEST(PropertyTextWriter, ReadsSettingsFromText) {
  LogSandbox box;
  const char d = platform::kPathDelimiter;
  TPropertyTextWriter props;
  // The level key appears in two spellings, and the set keeps 12.
  props.SetProps(
      "archivo_texto_nivel=1\r\nArchivo_Texto_Nivel=12\r\n"
      "Archivo_Texto_Mostrar_Usuario=-1\r\n"
      "Archivo_Texto_Tamaño_Maximo=abc\r\n"
      "Archivo_Texto_Directorio=" +
      box.Root() +
      "logs\r\nArchivo_Texto_Nombre=mine.txt\r\n"
      "Archivo_Texto_Identacion=\"  \"\r\nThreadID=77");
  EXPECT_EQ(props.Level(), 12);
  EXPECT_TRUE(props.OSCurrentUser());
  // A size that is not a number falls back to 1024.
  EXPECT_EQ(props.MaxSize(), 1024);
  // The folder gets a trailing delimiter.
  EXPECT_EQ(props.Path(), box.Root() + "logs" + d);
  EXPECT_EQ(props.FileName(), "mine.txt");
  // The quotes around the indentation are removed.
  EXPECT_EQ(props.Tabs(), "  ");
  EXPECT_EQ(props.ThreadID(), "77");

  // Missing keys: defaults for the numbers, the folder and name stay.
  props.SetProps("Archivo_Texto_Nivel=x\r\nArchivo_Texto_Nombre=");
  // Tabs and ThreadID, absent here, become empty rather than keeping their earlier values, and an
  // empty name is ignored like a missing one.
  EXPECT_EQ(props.Level(), 1);
  EXPECT_FALSE(props.OSCurrentUser());
  EXPECT_EQ(props.Path(), box.Root() + "logs" + d);
  EXPECT_EQ(props.FileName(), "mine.txt");
  EXPECT_EQ(props.Tabs(), "");
  EXPECT_EQ(props.ThreadID(), "");
}

TEST(PropertyTextWriter, UserDisplayFlagAcceptsNumbersAndWords) {
  // Any nonzero integer counts as true; of words, only "true" does, in any case. Other words and
  // empty text count as false.
  const std::pair<const char*, bool> cases[] = {{"0", false},   {"1", true},    {"-1", true},
                                                {"7", true},    {"TRUE", true}, {"false", false},
                                                {"yes", false}, {"", false}};
  for (const auto& [text, expected] : cases) {
    TPropertyTextWriter props;
    props.SetProps(std::string("Archivo_Texto_Mostrar_Usuario=") + text);
    EXPECT_EQ(props.OSCurrentUser(), expected) << text;
  }
}

TEST(TextWriter, InitializeAppliesLayers) {
  LogSandbox box;
  TTextWriter writer;
  // Here the user flag accepts only "1", unlike SetProps where -1 counts.
  writer.Initialize("Archivo_Texto_Nivel=12\r\nArchivo_Texto_Mostrar_Usuario=-1", false);
  EXPECT_EQ(writer.PropText().Level(), 12);
  EXPECT_FALSE(writer.PropText().OSCurrentUser());  // only "1" counts here
  EXPECT_EQ(writer.PropText().Tabs(), " ");         // not in the text: kept
  EXPECT_FALSE(writer.PropText().ShowProcessName());

  // With true the text replaces the whole set: keys it lacks go back to their defaults or to
  // empty, and the process name is shown.
  writer.Initialize("Archivo_Texto_Nombre=all.log\r\nArchivo_Texto_Mostrar_Usuario=1", true);
  EXPECT_EQ(writer.PropText().Level(), 1);  // missing reads as empty: not a number
  EXPECT_TRUE(writer.PropText().OSCurrentUser());
  EXPECT_EQ(writer.PropText().FileName(), "all.log");
  EXPECT_TRUE(writer.PropText().ShowProcessName());
  EXPECT_EQ(writer.PropText().Tabs(), "");

  writer.Initialize("", true);  // nothing happens
  EXPECT_EQ(writer.PropText().FileName(), "all.log");
}

}  // namespace
