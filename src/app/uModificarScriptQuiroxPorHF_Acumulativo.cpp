// This file holds TModificarScriptQuiroxPorHF_Acumulativo.
#include "app/uModificarScriptQuiroxPorHF_Acumulativo.h"

// The source names all share one Scripts folder and differ by suffix; the installed name
// TelvarComTBL.sql appears under six hot-fix folders, each replaced on its own. Entries are
// updated in this order, and a failure stops those after it.
void TModificarScriptQuiroxPorHF_Acumulativo::FillScriptList(TScriptList& list) {
  AddScript(list, "TelvarComTBL_990000.sql", "990000", "TelvarComTBL.sql");
  AddScript(list, "TelvarComTBL_990001.sql", "990001", "TelvarComTBL.sql");
  AddScript(list, "TelvarComTBL_990002.sql", "990002", "TelvarComTBL.sql");
  AddScript(list, "TelvarComTBL_990003.sql", "990003", "TelvarComTBL.sql");
  AddScript(list, "TelvarComTBL_991000.sql", "991000", "TelvarComTBL.sql");
  AddScript(list, "TelvarComTBL_991001.sql", "991001", "TelvarComTBL.sql");
  AddScript(list, "TelvarComIDX_991000.sql", "991000", "TelvarComIDX.sql");
  AddScript(list, "TelvarComSP_990003.sql", "990003", "TelvarComSP.sql");
  AddScript(list, "SorvikComTBL_991000.sql", "991000", "SorvikComTBL.sql");
  AddScript(list, "SorvikComTBL_991001.sql", "991001", "SorvikComTBL.sql");
}
