// Comma text, through the export option that keeps its items in it: the
// class item is read back as set, the other items survive, and splitting
// the joined items gives them back unchanged.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "sysinfo/uNvSysInfoGW.h"
#include "sysinfo/uNvSysInfoList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = fuzz::SplitInput(data, size, 2);
  const std::string& stored = parts[0];
  // "<" could spell the type tag, which reading removes; a NUL ends comma
  // text. The class name is written and read back, so it holds neither.
  std::string name = parts[1];
  std::erase_if(name, [](char c) { return c == '<' || c == '\0'; });

  TSysInfoList record;
  record.Add("ExpOption0=" + stored);
  TSysExpOptions options(record);
  FUZZ_CHECK(options.Count() == 1);
  TSysExpOption& option = options.GetSysExpOption(0);
  (void)option.COM_Classname();

  option.SetCOM_Classname(name);
  FUZZ_CHECK(option.COM_Classname() == name);
  std::string joined = record.Value("ExpOption0");
  FUZZ_CHECK(options.ModifiedValues().ends_with("ExpOption0=" + joined + "\r\n"));

  // Split and join again: the same items give the same text. Only without
  // "<", whose removal on reading may make a new tag.
  if (stored.find('<') == std::string::npos) {
    option.SetCOM_Classname(name);
    FUZZ_CHECK(record.Value("ExpOption0") == joined);
  }

  options.Add(name);  // present already: nothing added
  FUZZ_CHECK(options.Count() == 1);
  return 0;
}
