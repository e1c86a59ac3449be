// Test double of the tasks library: answers a value other than 0 or 1 and
// counts how often it is asked, so tests can see that IsThreaded passes the
// answer on unchanged and asks once per process.

extern "C" {

__attribute__((visibility("default"))) unsigned tasks_answer_fixture_calls = 0;

__attribute__((visibility("default"))) unsigned OS_IsThreadedQXTasks(void)
{
    ++tasks_answer_fixture_calls;
    return 7;
}

}  // extern "C"
