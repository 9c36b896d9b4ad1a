// Version resources from a file's bytes (PE, or the project's ELF section)
// and everything TVersionInfo reads from them. The answers must agree with
// each other; reading past the data is for the sanitizers to catch.
#include <cstdint>
#include <string>
#include <vector>

#include "env/uVerInfo.h"
#include "fuzz_input.h"
#include "platform/version_resource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Made once per process and reused; each input is written to this one path, which both readers
  // below open by name.
  static fuzz::ScratchFile file("input.dll");
  file.Write(data, size);

  std::vector<uint8_t> version;
  // The query results are dropped: the walk is run only so that a crash or a sanitizer report can
  // show up.
  if (platform::ReadVersionResource(file.path(), &version)) {
    for (const char* path : {"\\", "\\VarFileInfo\\Translation", "\\StringFileInfo",
                             "\\StringFileInfo\\040904E4\\CompanyName"}) {
      platform::VersionBlock block;
      (void)platform::QueryVersionBlock(version, path, &block);
    }
  } else {
    // A failed read must leave no partial data in the output vector.
    FUZZ_CHECK(version.empty());
  }

  TVersionInfo info(file.path());
  auto fixed = info.FixedFileInfo();
  auto translation = info.Translation();
  // Info that is not valid may expose neither a fixed block nor a translation.
  FUZZ_CHECK(info.Valid() || (!fixed && !translation));
  TLongVersion file_version = info.FileLongVersion(), product = info.ProductLongVersion();
  // The long versions must be the fixed block's 32-bit halves unchanged, and all zero when there
  // is no fixed block.
  if (fixed) {
    FUZZ_CHECK(static_cast<uint32_t>(file_version.MS) == fixed->dwFileVersionMS);
    FUZZ_CHECK(static_cast<uint32_t>(file_version.LS) == fixed->dwFileVersionLS);
    FUZZ_CHECK(static_cast<uint32_t>(product.MS) == fixed->dwProductVersionMS);
  } else {
    FUZZ_CHECK(file_version.MS == 0 && file_version.LS == 0 && product.MS == 0);
  }
  FUZZ_CHECK(info.VersionNum() == file_version.MS);
  if (!translation) {
    FUZZ_CHECK(info.VersionCharSet() == vcsUnknown);
    FUZZ_CHECK(info.Language().empty());
    FUZZ_CHECK(info.CompanyName().empty());
  }
  // Each string accessor is called once so the sanitizers see its reads; the texts themselves are
  // not compared.
  for (const std::string& text :
       {info.Comments(), info.CompanyName(), info.FileDescription(), info.FileVersion(),
        info.InternalName(), info.LegalCopyright(), info.LegalTrademarks(), info.OriginalFilename(),
        info.ProductVersion(), info.ProductName(), info.SpecialBuild(), info.PrivateBuild(),
        info.Language()}) {
    (void)text;
  }
  return 0;
}
