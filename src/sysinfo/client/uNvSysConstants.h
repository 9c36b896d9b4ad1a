#pragma once

// What the system information service returns and for which system kind.
// Only the ordinals travel to the service, so they are fixed.

// Which server record GetServer returns.
enum TServerDataOption { sdoBasic = 0, sdoServicesLocation = 1, sdoDictionaryConnection = 2 };

// Which client record GetClient returns.
enum TClientDataOption {
  cdoBasic = 0,
  cdoServicesLocation = 1,
  cdoDictionaryConnection = 2,
  cdoCUConfig = 3,
  cdoExportOptions = 4
};

// Which system kind GetServers and GetClients list.
enum TEnumTypeSystem { etsTelvar = 0, etsSorvik = 1, etsBoth = 2 };

// 1 to 4 give the member of that ordinal; any other value gives cdoBasic.
TClientDataOption IntToClientDataOption(int value);

// 1 and 2 give the member of that ordinal; any other value gives sdoBasic.
TServerDataOption IntToServerDataOption(int value);
