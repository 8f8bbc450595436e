#pragma once
// Invariant checks. Assertions are live in every build: a failed check writes
//     <file>:<line>: <function>: Assertion `<expression>' failed.
// to standard output and ends the program. Outside input (files, mods, the user)
// must never reach an assertion: raise an Exception for it instead.

[[noreturn]] void AssertionFailed(const char* expression, const char* file, int line, const char* function);

// The non-fatal twin: writes "<file>:<line>: Verification of `<expression>' failed." and returns.
void VerificationFailed(const char* expression, const char* file, int line);

// Called after the assertion line, before the program ends; empty unless set.
extern void (*g_assertionHook)();

#define VANDRELLE_ASSERT(expr) \
  ((expr) ? static_cast<void>(0) : AssertionFailed(#expr, __FILE__, __LINE__, __PRETTY_FUNCTION__))

#define VANDRELLE_VERIFY(expr) ((expr) ? static_cast<void>(0) : VerificationFailed(#expr, __FILE__, __LINE__))
