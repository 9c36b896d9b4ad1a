// This file holds the entry point of the update program: one cumulative run.
#include "app/uModificarScriptQuiroxPorHF_Acumulativo.h"

int main() {
  TModificarScriptQuiroxPorHF_Acumulativo run;
  run.Execute();
  return 0;
}
