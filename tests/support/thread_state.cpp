#include "support/thread_state.h"

#include <fstream>
#include <iterator>
#include <string>

bool thread_is_asleep(pid_t tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/stat");
    const std::string status{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The state follows the name, which is in parentheses and may hold any byte.
    const size_t name_end = status.rfind(')');
    return name_end != std::string::npos && status.compare(name_end, 3, ") S") == 0;
}
