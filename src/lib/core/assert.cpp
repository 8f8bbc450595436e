/*
 * Reports failed checks on standard output, flushing the line at once; a failed assertion then
 * runs the hook and ends the process.
 */
#include "lib/core/assert.h"

#include <csignal>
#include <cstdlib>
#include <iostream>

void (*g_assertionHook)() = nullptr;

void AssertionFailed(const char* expression, const char* file, int line, const char* function) {
  std::cout << file << ":" << line << ": ";
  if (function != nullptr) std::cout << function << ": ";
  std::cout << "Assertion `" << expression << "' failed." << std::endl;
  if (g_assertionHook != nullptr) g_assertionHook();
  // SIGTRAP halts in an attached debugger; should execution continue after it, abort keeps the
  // noreturn promise.
  std::raise(SIGTRAP);
  std::abort();
}

void VerificationFailed(const char* expression, const char* file, int line) {
  std::cout << file << ":" << line << ": Verification of `" << expression << "' failed." << std::endl;
}
