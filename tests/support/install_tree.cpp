/*
 * Builds the scratch installation in the constructor and relies on member order: temp_ and env_
 * are declared first, so the folder exists and the environment is saved before any path is made,
 * and on destruction the environment is put back before the folder is removed. The put, put_elf,
 * make_dir and link helpers all join folder and name with a slash and return that path.
 */
#include "support/install_tree.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/execname.h"

namespace fs = std::filesystem;

// Each temp_.make_dir call creates its folder at once, while program_path_ only names a file
// inside program_dir_ that is not created here.
InstallTree::InstallTree()
    : root_(temp_.make_dir("korva")),
      home_(temp_.make_dir("home/user")),
      program_dir_(temp_.make_dir("program")),
      program_path_(program_dir_ + "/program"),
      work_dir_(temp_.make_dir("work")),
      path_dirs_{temp_.make_dir("path1"), temp_.make_dir("path2")},
      library_dir_(temp_.make_dir("libpath")) {
    for (const char* folder : ROOT_FOLDERS)
        fs::create_directories(root_folder(folder));
    env_.clear_locale_and_locations();
    env_.set("KORVA17", root_);
    env_.set("HOME", home_);
    env_.set("PATH", path_dirs_[0] + ":" + path_dirs_[1]);
    env_.set("LD_LIBRARY_PATH", library_dir_);
    set_execname_for_testing(program_path_.c_str());
}

InstallTree::~InstallTree() {
    // Runs in the destructor body, before any member is destroyed, so the program path is reset
    // while the tree still exists.
    set_execname_for_testing(nullptr);
    if (!saved_work_dir_.empty()) {
        EXPECT_EQ(chdir(saved_work_dir_.c_str()), 0) << saved_work_dir_;
    }
}

std::string InstallTree::root_folder(std::string_view folder) const { return root_ + "/" + std::string(folder); }

std::string InstallTree::put(const std::string& folder, std::string_view name, std::string_view bytes) const {
    const std::string path = folder + "/" + std::string(name);
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out.good()) << "cannot write " << path;
    return path;
}

std::string InstallTree::put_elf(const std::string& folder, std::string_view name, unsigned char elf_class) const {
    // EI_NIDENT (16) plus 48 zero bytes gives 64 bytes; only the identification bytes are set,
    // little-endian, and everything after them stays zero.
    std::string header(EI_NIDENT + 48, '\0');
    header[EI_MAG0] = ELFMAG0;
    header[EI_MAG1] = ELFMAG1;
    header[EI_MAG2] = ELFMAG2;
    header[EI_MAG3] = ELFMAG3;
    header[EI_CLASS] = static_cast<char>(elf_class);
    header[EI_DATA] = ELFDATA2LSB;
    header[EI_VERSION] = EV_CURRENT;
    return put(folder, name, header);
}

std::string InstallTree::make_dir(const std::string& folder, std::string_view name) const {
    const std::string path = folder + "/" + std::string(name);
    fs::create_directories(path);
    return path;
}

std::string InstallTree::link(const std::string& folder, std::string_view name, const std::string& target) const {
    const std::string path = folder + "/" + std::string(name);
    fs::create_directories(folder);
    // std::filesystem throws when path already exists; target need not exist, so a dangling link
    // can be made.
    fs::create_symlink(target, path);
    return path;
}

unsigned char InstallTree::process_elf_class() { return sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32; }

unsigned char InstallTree::foreign_elf_class() { return sizeof(void*) == 8 ? ELFCLASS32 : ELFCLASS64; }

void InstallTree::enter_work_dir() {
    // Only the first call saves the folder, so after repeated calls the destructor still returns
    // to the folder the test started in.
    if (saved_work_dir_.empty()) saved_work_dir_ = fs::current_path().string();
    ASSERT_EQ(chdir(work_dir_.c_str()), 0) << work_dir_;
}
