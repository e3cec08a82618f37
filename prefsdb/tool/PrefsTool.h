#pragma once
// `zandrel prefs ...`: the preference database from the command line. args
// are the words after "prefs"; the data folder must already be set. Returns
// 0 on success, 1 when the operation fails, 2 for a usage error.
#include <ostream>
#include <string>
#include <vector>

int RunPrefsTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
