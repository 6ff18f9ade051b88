// The data tool's commands, callable in-process (the program and the tests share them).
//   list FILE                 the items of a .dmn .dtx .dma .dgr .dsn file
//   dump FILE NAME            a menu, text table or map in its source form
//   export FILE.dgr NAME OUT  a picture as PNG (NAME, or #N for the N-th picture)
//   build SOURCE OUTPUT       a data file from its source, as the data builder does
#pragma once
#include <ostream>
#include <string>
#include <vector>

// Returns the exit code: 0 done, 1 an error (message on err), 2 bad usage.
int RunDataTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
