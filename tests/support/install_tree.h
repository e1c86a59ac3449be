// A fake product installation for tests that locate files. One scratch folder
// holds an installation root (KORVA17) with every folder the product search
// knows, a home directory (HOME), two PATH folders, an LD_LIBRARY_PATH folder,
// the folder of the "running program" (getexecname answers a program there) and
// a working folder. The environment is cleared of every locale and location
// variable and pointed at the tree; environment, program path and working
// folder are restored when the tree ends.
#pragma once

#include <string>
#include <string_view>

#include "support/env_guard.h"
#include "support/temp_dir.h"

class InstallTree {
public:
    // The installation folders created below root(), as the product search names them.
    static constexpr const char* ROOT_FOLDERS[] = {
        "bin32", "lib32", "java", "scripts", "res", "tix", "eclipse/plugins", "jre180/bin", "bin32/jre180/bin",
    };

    InstallTree();
    ~InstallTree();
    InstallTree(const InstallTree&) = delete;
    InstallTree& operator=(const InstallTree&) = delete;

    const std::string& base() const { return temp_.path(); }
    const std::string& root() const { return root_; }                // KORVA17
    const std::string& home() const { return home_; }                // HOME
    const std::string& program_dir() const { return program_dir_; }  // getexecname() is program_dir()/program
    const std::string& work_dir() const { return work_dir_; }
    const std::string& path_dir(int index) const { return path_dirs_[index]; }  // PATH = path_dir(0):path_dir(1)
    const std::string& library_dir() const { return library_dir_; }             // LD_LIBRARY_PATH

    // root() + "/" + folder (one of ROOT_FOLDERS).
    std::string root_folder(std::string_view folder) const;

    // Writes bytes to folder + "/" + name (creating folders on the way) and returns that path.
    std::string put(const std::string& folder, std::string_view name, std::string_view bytes = "x") const;

    // Writes the start of an ELF file of elf_class (ELFCLASS32 or ELFCLASS64) to
    // folder + "/" + name and returns that path.
    std::string put_elf(const std::string& folder, std::string_view name, unsigned char elf_class) const;

    // Creates folder + "/" + name as a folder and returns its path.
    std::string make_dir(const std::string& folder, std::string_view name) const;

    // Creates folder + "/" + name as a symbolic link to target and returns its path.
    std::string link(const std::string& folder, std::string_view name, const std::string& target) const;

    // The ELF class of this process (the libraries it can load), and the other one.
    static unsigned char process_elf_class();
    static unsigned char foreign_elf_class();

    // The guard that restores the environment; use it to set or clear more variables.
    EnvGuard& env() { return env_; }

    // Makes work_dir() the working folder until the tree ends.
    void enter_work_dir();

private:
    TempDir temp_;
    EnvGuard env_;
    std::string root_;
    std::string home_;
    std::string program_dir_;
    std::string program_path_;
    std::string work_dir_;
    std::string path_dirs_[2];
    std::string library_dir_;
    std::string saved_work_dir_;
};
