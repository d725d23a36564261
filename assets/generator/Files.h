// Writing output files whole: through a temporary name, so a reader never sees half a file.
#pragma once

#include <string>
#include <string_view>

namespace assetgen {

void writeFile(const std::string& path, std::string_view bytes);
void copyFile(const std::string& from, const std::string& to);
bool fileExists(const std::string& path);

}  // namespace assetgen
