#pragma once
// One Lua 5.2 interpreter, owned, and the only way the system talks to Lua.
//
// A State opens the standard libraries and replaces `print` with one that writes
// its arguments (each through `tostring`) tab-separated to std::cout with a
// flushing line end. It moves values between the Lua stack and lua::Value /
// lua::Table, runs files and source text, calls Lua functions in protected mode
// with a stack trace, and exposes native functions to Lua (PushFn).
//
// Stack indices are Lua's (negative counts from the top). Every failure goes
// through lua::Fail, so it is written to standard output and raised as
// lua::LuaException. The checked getters fail with "error: " + "value is not a
// table" (boolean, number, string, ...) + "\n" + the current stack trace.
// Values that a failed call or file leaves on the stack stay there: owners drop
// the whole state after an error.
//
// Native functions: an exception that escapes a function pushed with PushFn does
// not cross into Lua. It is reported on standard output ("Lua error: unhandled
// exception", its description, a stack trace) and in an error box, and the Lua
// caller gets no result.
//
// A state is moved, never copied; closures pushed before a move still find their
// functions.
//
// Limits: scripts run only inside protected calls (Call, DoFile, DoString), and
// there every allocation counts against kMemoryBudget (beyond it Lua fails with
// "not enough memory"), and a count hook stops the scripts of one file (see
// RunningFile; else of one call) once they have run for kScriptTimeLimit: the
// call fails with "script took too long". From then on every instruction fails,
// so no pcall or xpcall in the script outlasts the limit. The hook counts Lua
// instructions only; work in C is seen in two more places: the allocator looks
// at the clock whenever the interpreter has grown by another MiB (C functions
// that build long strings spend their time there), and a library function that
// may run long in C without allocating (print here, the library functions of the
// reader interpreters) looks itself through FailIfOutOfTime. What ToTable and
// Get copy out of the interpreter counts against kMemoryBudget too, together
// with what the interpreter holds: Lua holds a string or table once however
// often a table refers to it, the copy holds it at every reference. A copy that
// would pass the budget fails with "not enough memory", as the interpreter does.
// An OperationBudget makes one time limit and one budget of copies serve many
// files. The stack operations below run no Lua code: the table accessors are raw
// and never call metamethods.

#include "lib/lua/value.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

struct lua_State;

namespace lua {

// How long the scripts of one file (or of one OperationBudget) may run.
const std::chrono::seconds kScriptTimeLimit(10);
// How many bytes an interpreter may hold while its scripts run, together with the
// tables read out of it (of all interpreters, within an OperationBudget).
const std::size_t kMemoryBudget = std::size_t(1) << 30;
// How deep the tables that ToTable and Get read may nest, the outermost being
// level 1. Whatever is read may be saved, and Lua's parser stops at 200 nested
// levels of the saved text: deeper data is refused as it is read, so that every
// file the system writes opens again.
const int kMaxTableDepth = 150;

// The clock of the time limit. Tests set one that makes time pass without
// waiting; an empty clock restores the steady clock. Returns the previous clock.
using ScriptClock = std::function<std::chrono::steady_clock::time_point()>;
ScriptClock SetScriptClock(ScriptClock clock);

// For a library function that runs long in C, where the count hook never runs:
// once the running scripts are past their time limit, fails as the hook does, so
// the protected call reports "script took too long". Returns otherwise.
void FailIfOutOfTime(lua_State* L);

struct ScriptLimits;

class State {
 public:
  using Fn = std::function<int(State&)>;
  // Opens the libraries of a new interpreter.
  using OpenLibraries = void (*)(lua_State*);

  // Opens the libraries with openLibraries (null: all standard libraries) and
  // then installs the system's print.
  explicit State(OpenLibraries openLibraries = nullptr);
  State(State&& other) noexcept;
  ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  State& operator=(State&&) = delete;

  // The State that owns the interpreter L.
  static State* FromLua(lua_State* L);
  // The raw interpreter, for the few operations that need the C API directly.
  lua_State* GetLuaState() const { return m_L; }

  // Pushes the global (raw).
  void GetGlobal(const char* name);
  void GetGlobal(const std::string& name) { GetGlobal(name.c_str()); }
  // Pops a value into the global (raw).
  void SetGlobal(const char* name);
  void SetGlobal(const std::string& name) { SetGlobal(name.c_str()); }
  // Checked: the value at index must be a table. Pushes its field (raw).
  void GetField(int index, const char* name);
  void GetField(int index, const std::string& name) { GetField(index, name.c_str()); }
  // Checked table; pops a value into its field (raw).
  void SetField(int index, const char* name);
  void SetField(int index, const std::string& name) { SetField(index, name.c_str()); }
  // Checked table; pops a key and pushes the table's value for it (raw).
  void GetTable(int index);
  // Pushes the table's value at the number i.
  void GetIndex(int index, int i);
  void CreateTable(int arrayHint, int recordHint);
  // Checked table; lua_next.
  bool Next(int index);
  int GetTop() const;
  void SetTop(int top);
  void Pop(int n);
  // Kilobytes in use.
  int GetMemoryUsage() const;

  void PushNil();
  void PushBool(bool b);
  void PushNumber(double d);
  // With its length: zero bytes are kept.
  void PushString(const std::string& s);
  // Up to the first zero byte.
  void PushString(const char* s);
  // A copy of the value; tables become new Lua tables without metatable. A table
  // key that is nil or NaN fails (Lua refuses such keys).
  void Push(const Value& value);
  void Push(const Table& table);
  // Exposes fn as a Lua function; fn returns the number of results it pushed.
  void PushFn(Fn fn);

  // Exact Lua type tests.
  bool IsNil(int index) const;
  bool IsBoolean(int index) const;
  bool IsString(int index) const;
  bool IsTable(int index) const;
  bool IsFunction(int index) const;
  // Numbers and strings convertible to numbers.
  bool IsNumber(int index) const;

  bool ToBool(int index);
  // A numeric string is converted.
  double ToNumber(int index);
  // Exactly a string (a number is refused), with its zero bytes.
  std::string ToString(int index);
  // The whole table. Entries whose value is a function are skipped; anything else
  // that is not nil, a boolean, a number, a string or a table fails, and so does a
  // table that contains itself or nests deeper than kMaxTableDepth (with the key
  // path to the first table too deep).
  Table ToTable(int index);
  Value Get(int index);

  std::string GetStacktrace() const;
  // Fails as the checked getters do unless the value at index is a table.
  void CheckTable(int index) const;

  // Checks the file for valid UTF-8 (showing the invalid UTF-8 dialog and going on
  // when it is not), runs it with no arguments and drops its results. Only Lua
  // text is loaded: a precompiled chunk is refused. A file that cannot be loaded
  // or fails fails with its file name.
  void DoFile(const char* fileName);
  void DoFile(const std::string& fileName) { DoFile(fileName.c_str()); }
  // Runs source text (not a precompiled chunk) with no arguments and drops its results.
  void DoString(const char* source);
  void DoString(const std::string& source) { DoString(source.c_str()); }
  // Calls the function below the nargs arguments in protected mode and leaves
  // nresults results. An error fails with "error: " + the Lua message + "\n" + the
  // stack trace at the point of the error.
  void Call(int nargs, int nresults);

 private:
  friend class RunningFile;

  // The C function behind every closure of PushFn.
  static int CallNative(lua_State* L);

  // lua_pcall with the limits in force; the status.
  int ProtectedCall(int nargs, int nresults, int handler);
  // Runs the chunk that loadChunk (a C function of one light userdata) loads.
  void RunChunk(int (*loadChunk)(lua_State*), const char* source, const std::string& fileName);
  // lua::Fail with the file being run, if any.
  [[noreturn]] void FailHere(const std::string& message) const;
  [[noreturn]] void FailWithTrace(const std::string& message) const;
  // What ToTable and Get are reading: the tables open further out, the key of
  // each level and the bytes that the copy takes.
  struct ReadPath;
  ReadPath StartReading() const;
  void FinishReading(const ReadPath& path) const;
  // Adds bytes to the copy; fails as Lua does when the budget has no room.
  void Charge(ReadPath& path, std::size_t bytes) const;
  Value ReadValue(int index, ReadPath& path);
  Table ReadTable(int index, ReadPath& path);
  void PushValue(const Value& value);
  void PushTable(const Table& table);
  std::string TopText() const;
  void Register();

  // Before m_L: the allocator and the hook of the interpreter hold it.
  std::unique_ptr<ScriptLimits> m_limits;
  lua_State* m_L;
  std::vector<Fn> m_nativeFunctions;
};

// One budget for all the data files of one operation (what the user does: an
// open with everything it loads after it, an import): while it lives, the scripts
// of every interpreter share one time limit, kScriptTimeLimit in all, on a clock
// that runs only while scripts run (from the start of a RunningFile or an
// outermost protected call to its end), and every table read out of an
// interpreter (ToTable, Get) stays counted against kMemoryBudget until it ends,
// whether or not the table still exists. Budgets nest: an inner one joins the
// outermost, and each interpreter's own memory counts as before. When the scripts
// of a file (RunningFile) run out of time after other files of the budget ran, the
// failure says that the files ran past the limit together: "script took too long
// (the data files of this open ran for more than 10 s together)", with the file
// where the time ran out.
//
// Once a script of the operation has failed for want of time or memory (or a copy
// or Take did not fit), the operation is exhausted: whatever it reads after that
// fails the same way, so its readers end the whole operation rather than go on
// without the file (Exhausted).
class OperationBudget {
 public:
  OperationBudget();
  ~OperationBudget();
  // Counts bytes that the operation holds outside the interpreters (data read
  // from files, images decoded) against the same budget until it ends: false,
  // counting nothing, when they do not fit. Outside every budget nothing is
  // counted and everything fits.
  static bool Take(std::size_t bytes);
  // Whether the running operation is exhausted; false outside every budget.
  static bool Exhausted();
  OperationBudget(const OperationBudget&) = delete;
  OperationBudget& operator=(const OperationBudget&) = delete;
};

// A bound of its own on one kind of thing that operations take besides memory
// (the blob bytes of meshes, the texels of textures): each operation may take at
// most the bound in all, over every file it reads. What an operation took is
// forgotten when its outermost OperationBudget ends. Outside every budget nothing
// is counted and everything fits.
class OperationAllowance {
 public:
  explicit OperationAllowance(std::uint64_t bound) : m_bound(bound) {}
  // Takes n of the running operation's allowance: false, taking nothing, when it
  // would pass the bound.
  bool Take(std::uint64_t n);
  std::uint64_t GetBound() const { return m_bound; }

 private:
  std::uint64_t m_bound;
  std::uint64_t m_taken = 0;
  // The operation that m_taken belongs to.
  std::uint64_t m_operation = 0;
};

// While it lives, the scripts that the state runs belong to fileName: a failure
// that names no file of its own names it, and they share one time limit, which
// starts here (unless an outer scope's runs already).
class RunningFile {
 public:
  RunningFile(State& state, const std::string& fileName);
  ~RunningFile();
  RunningFile(const RunningFile&) = delete;
  RunningFile& operator=(const RunningFile&) = delete;

 private:
  State& m_state;
  std::string m_previousFile;
  bool m_startedClock;
};

// "stack traceback:\n", then a line per active function: four blanks, the short
// source, "(", the current line (-1 for native functions), "): ", the function's
// name or "?". Of a deeper stack only the first 10 and the last 11 levels are
// written, with a line "    ..." between them.
void PrintStacktrace(lua_State* L, std::ostream& os);

}  // namespace lua
