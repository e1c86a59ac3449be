/*
 * Appends "/dd…d" components of up to 200 characters until the path has exactly the requested
 * length, then creates it.
 */
#include "support/deep_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

std::string make_deep_folder(const std::string& base, std::size_t length) {
    std::string path = base;
    EXPECT_GE(length, base.size() + 2);
    while (path.size() < length) {
        std::size_t remaining = length - path.size();
        std::size_t component = std::min<std::size_t>(200, remaining - 1);
        // This keeps the last step from leaving a single character, which would be a bare "/". For
        // remaining 203, the component drops from 200 to 199, leaving 2 for "/d".
        if (remaining - 1 - component == 1) --component;
        path += "/" + std::string(component, 'd');
    }
    std::filesystem::create_directories(path);
    return path;
}
