// Input reader.
#include "engine/reader.h"

namespace trelmox {

void ReadWindow(RunContext& ctx) {
  ctx.newTable.Clear();
  ctx.oldTable.Clear();
  ctx.pair.Finished = 1;
}
void ReadLine(RunContext&, InputFile& input) { input.Eof = 1; }
void RewindInputs(RunContext&) {}
void ExtractColumns(RunContext&, InputFile&, LineTable&, int) {}
void PrepareWindow(RunContext&) {}
int SqueezeBlanks(char*, int n) { return n; }
void FoldCase(char*, int) {}
bool SameBytes(const char* a, const char* b, int n) {
  for (int i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace trelmox
