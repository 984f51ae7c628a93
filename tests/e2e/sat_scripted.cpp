// A SAT library for tests whose answers are scripted: EnviarDadosVenda and CancelarUltimaVenda
// wait BRISQA_SAT_SLEEP_MS milliseconds (a device taking its time) and answer the text of
// BRISQA_SAT_ANSWER. Loaded under the name of a real model from a folder of its own.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

thread_local std::string g_answer;

const char *scriptedAnswer()
{
    if (const char *ms = std::getenv("BRISQA_SAT_SLEEP_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(ms)));
    const char *answer = std::getenv("BRISQA_SAT_ANSWER");
    g_answer = answer ? answer : "";
    return g_answer.c_str();
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) const char *EnviarDadosVenda(int, const char *, const char *)
{
    return scriptedAnswer();
}

__attribute__((visibility("default"))) const char *CancelarUltimaVenda(int, const char *, const char *, const char *)
{
    return scriptedAnswer();
}

} // extern "C"
