// Writes the shader program list "shaders.txt" and the shader file of every
// program and stage from the program table.
//
//   shadergen <table> <source folder> <output folder>
//
// The table has one program per line (empty lines and lines starting with "#"
// are skipped), its fields separated by TABs:
//   name       the program's name, as the code asks for it
//   templates  one source file per stage (".vs", ".gs", ".fs" in any case),
//              separated by spaces, relative to the source folder
//   libraries  shader files without main, linked with the program as they are
//              ("-" or nothing for none); a library starts with its own #version
//   defines    names, each written as "#define NAME 1" ("-" or nothing for none)
//
// For each template the program gets "gen/<name><ending>" in the output folder:
// "#version 150 core", its defines, "#line 0", then the template. In GLSL 1.50
// the line after "#line N" is line N + 1, so the driver's line numbers are the
// template's own. shaders.txt lists each program with its
// generated files and then its libraries, TAB-separated, in table order. Files
// are written beside their targets and renamed into place; gen/ is emptied first.
// Any fault of the table is reported as "shadergen: <table>:<line>: ..." and no
// list is written.

#include "replace_file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Program {
  int line = 0;
  std::string name;
  std::vector<std::string> templates;
  std::vector<std::string> libraries;
  std::vector<std::string> defines;
};

struct TableError {
  int line;
  std::string message;
};

std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(text);
  while (std::getline(in, field, separator)) {
    if (!field.empty()) fields.push_back(field);
  }
  return fields;
}

// The items of an optional list field: "-" is none.
std::vector<std::string> Items(const std::vector<std::string>& fields, std::size_t index) {
  if (index >= fields.size() || fields[index] == "-") return {};
  return Split(fields[index], ' ');
}

// ".vs", ".gs" or ".fs" in lower case, or "" for any other ending.
std::string Stage(const std::string& file) {
  std::string ending = fs::path(file).extension().string();
  std::transform(ending.begin(), ending.end(), ending.begin(), [](unsigned char c) { return std::tolower(c); });
  return ending == ".vs" || ending == ".gs" || ending == ".fs" ? ending : std::string();
}

bool IsIdentifier(const std::string& text) {
  if (text.empty() || std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

bool ReadFile(const fs::path& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  *text = bytes.str();
  return static_cast<bool>(in);
}

Program ParseRow(int lineNumber, const std::string& line, const fs::path& sourceDir) {
  const std::vector<std::string> fields = Split(line, '\t');
  if (fields.size() < 2 || fields.size() > 4) {
    throw TableError{lineNumber, "a row has 2 to 4 TAB-separated fields: name, templates, libraries, defines"};
  }
  Program program;
  program.line = lineNumber;
  program.name = fields[0];
  program.templates = Items(fields, 1);
  program.libraries = Items(fields, 2);
  program.defines = Items(fields, 3);
  if (!IsIdentifier(program.name)) throw TableError{lineNumber, "program name \"" + program.name + "\" is not a name"};
  if (program.templates.empty()) throw TableError{lineNumber, "program " + program.name + " has no template"};
  std::set<std::string> stages;
  for (const std::string& file : program.templates) {
    const std::string stage = Stage(file);
    if (stage.empty()) throw TableError{lineNumber, "template " + file + " does not end in .vs, .gs or .fs"};
    if (!stages.insert(stage).second) throw TableError{lineNumber, "two templates of stage " + stage};
    if (!fs::is_regular_file(sourceDir / file)) throw TableError{lineNumber, "template " + file + " is not there"};
  }
  for (const std::string& file : program.libraries) {
    if (Stage(file).empty()) throw TableError{lineNumber, "library " + file + " does not end in .vs, .gs or .fs"};
    if (!fs::is_regular_file(sourceDir / file)) throw TableError{lineNumber, "library " + file + " is not there"};
  }
  for (const std::string& define : program.defines) {
    if (!IsIdentifier(define)) throw TableError{lineNumber, "define \"" + define + "\" is not a name"};
  }
  return program;
}

std::vector<Program> ParseTable(const std::string& text, const fs::path& sourceDir) {
  std::vector<Program> programs;
  std::set<std::string> names;
  std::istringstream in(text);
  std::string line;
  for (int lineNumber = 1; std::getline(in, line); ++lineNumber) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    Program program = ParseRow(lineNumber, line, sourceDir);
    if (!names.insert(program.name).second)
      throw TableError{lineNumber, "program " + program.name + " is listed twice"};
    programs.push_back(std::move(program));
  }
  return programs;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: shadergen <table> <source folder> <output folder>\n";
    return 2;
  }
  const fs::path table = argv[1];
  const fs::path sourceDir = argv[2];
  const fs::path outputDir = argv[3];

  std::string tableText;
  if (!ReadFile(table, &tableText)) {
    std::cerr << "shadergen: cannot read " << table.string() << "\n";
    return 1;
  }
  std::vector<Program> programs;
  try {
    programs = ParseTable(tableText, sourceDir);
  } catch (const TableError& error) {
    std::cerr << "shadergen: " << table.string() << ":" << error.line << ": " << error.message << "\n";
    return 1;
  }

  std::error_code ignored;
  fs::remove_all(outputDir / "gen", ignored);
  std::string list = "# Written by the build (tools/shadergen) from " + table.filename().string() + ".\n";
  for (const Program& program : programs) {
    list += program.name;
    for (const std::string& file : program.templates) {
      std::string source;
      if (!ReadFile(sourceDir / file, &source)) {
        std::cerr << "shadergen: cannot read " << (sourceDir / file).string() << "\n";
        return 1;
      }
      std::string text = "#version 150 core\n";
      for (const std::string& define : program.defines) text += "#define " + define + " 1\n";
      text += "#line 0\n" + source;
      const std::string generated = "gen/" + program.name + fs::path(file).extension().string();
      if (!tools::ReplaceFile(outputDir / generated, text, "shadergen")) return 1;
      list += "\t" + generated;
    }
    for (const std::string& file : program.libraries) list += "\t" + file;
    list += "\n";
  }
  return tools::ReplaceFile(outputDir / "shaders.txt", list, "shadergen") ? 0 : 1;
}
