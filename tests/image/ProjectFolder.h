/*
 * Creates a uniquely named scratch directory under the system temp folder for one test and deletes
 * it, with everything inside, when the object is destroyed. write, copyFrom and read move file
 * contents in and out, and bin only names an output subfolder without creating it. Copying is
 * deleted because two copies would both remove the same directory.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace cardenor::image::test {

// A temporary project folder, removed when the test ends.
class ProjectFolder {
public:
    // Two random_device draws are joined into the name so that test processes running side by side
    // are unlikely to pick the same folder.
    ProjectFolder() {
        std::random_device rd;
        m_dir =
            std::filesystem::temp_directory_path() / ("cardenor-image-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_dir);
    }
    ~ProjectFolder() {
        std::error_code ec;
        // Owner rights are added back first so that remove_all can still descend into a folder a
        // test made read-only. The error_code overloads keep the destructor from throwing.
        std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_dir, ec);
    }
    ProjectFolder(const ProjectFolder&) = delete;
    ProjectFolder& operator=(const ProjectFolder&) = delete;

    const std::filesystem::path& path() const { return m_dir; }
    // Nothing creates bin here, so tests can check whether the build created it.
    std::filesystem::path bin() const { return m_dir / "bin"; }

    void write(const std::string& name, std::string_view text) const {
        // The name may contain subfolders such as "bin/bank1.bin", but they must already exist;
        // the temporary stream flushes and closes at the end of the statement.
        std::ofstream(m_dir / name, std::ios::binary) << text;
    }
    void copyFrom(const std::filesystem::path& fixture, const std::string& name) const {
        // A fixture file that does not exist is skipped rather than treated as an error.
        if (std::filesystem::exists(fixture / name)) std::filesystem::copy_file(fixture / name, m_dir / name);
    }
    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        // Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path m_dir;
};

}  // namespace cardenor::image::test
