// The dynamic loader: the two search handles reach the system's, and a failed
// load leaves its reason once.
#include "platform/dynamic_loader.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

TEST(DynamicLoader, SearchHandlesFindWhatTheSystemsSearchHandlesFind) {
    // Only the all-objects handle is compared with RTLD_DEFAULT; the next-objects handle is only
    // required to find something.
    EXPECT_EQ(loader_symbol(LOADER_ALL_LOADED_OBJECTS, "strlen"), dlsym(RTLD_DEFAULT, "strlen"));
    EXPECT_NE(loader_symbol(LOADER_NEXT_LOADED_OBJECTS, "strlen"), nullptr);
    EXPECT_EQ(loader_symbol(LOADER_ALL_LOADED_OBJECTS, "no_such_symbol_anywhere"), nullptr);
}

TEST(DynamicLoader, AFailedLoadGivesNullAndItsReasonOnce) {
    // This first call throws away any reason left by an earlier failure, so the reason read below
    // belongs to this load.
    loader_error();
    EXPECT_EQ(loader_open("/nonexistent/libnothing.so", 0), nullptr);
    const char* reason = loader_error();
    ASSERT_NE(reason, nullptr);
    EXPECT_NE(std::string(reason).find("libnothing.so"), std::string::npos) << reason;
    // The reason is handed out once; a second read gives null.
    EXPECT_EQ(loader_error(), nullptr);
}

TEST(DynamicLoader, AnOpenedLibraryAnswersThroughItsOwnHandle) {
    void* library = loader_open("libm.so.6", 1);
    ASSERT_NE(library, nullptr);
    // The handle from loader_open answers dlsym the same way, so it can be used with the system
    // loader directly.
    EXPECT_EQ(loader_symbol(library, "cos"), dlsym(library, "cos"));
    loader_close(library);
}
