/*
 * Writes go to a `.part` file beside the target, which is renamed over it at the end; `copyFile`
 * reads its source whole into memory and takes the same path.
 */
#include "Files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace assetgen {

void writeFile(const std::string& path, std::string_view bytes) {
    std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + path);
    }
    // The block above has closed the stream by now, so the rename acts on a finished file.
    if (std::rename(temp.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot rename into " + path);
}

void copyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + from);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    writeFile(to, bytes);
}

bool fileExists(const std::string& path) { return std::filesystem::is_regular_file(path); }

}  // namespace assetgen
