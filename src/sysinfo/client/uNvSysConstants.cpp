/*
 * Turns plain integers into the data-option enums. Only ordinals that each enum defines pass
 * through; any other value falls back to the basic option.
 */
#include "sysinfo/client/uNvSysConstants.h"

TClientDataOption IntToClientDataOption(int value) {
  switch (value) {
    case cdoServicesLocation:
    case cdoDictionaryConnection:
    case cdoCUConfig:
    case cdoExportOptions:
      return static_cast<TClientDataOption>(value);
    default:
      return cdoBasic;
  }
}

TServerDataOption IntToServerDataOption(int value) {
  switch (value) {
    case sdoServicesLocation:
    case sdoDictionaryConnection:
      return static_cast<TServerDataOption>(value);
    default:
      return sdoBasic;
  }
}
