// This file declares TModificarScriptQuiroxPorHF_Acumulativo, the cumulative
// hot-fix script set.
#pragma once

#include "app/uModificarScriptQuiroxPorHF.h"

// Every hot-fix script released so far, each against its hot-fix folder.
class TModificarScriptQuiroxPorHF_Acumulativo : public TModificarScriptsQuiroxPorHF {
 protected:
  void FillScriptList(TScriptList& list) override;
};
