#pragma once

#include <QString>
#include <QStringList>

#include <map>

namespace mb {

class TfsScript;

namespace metadata {

// The editor's completion lists, file name -> lines, in our own format
// (UTF-8, one entry a line):
//   objnames.lul                 every registered class
//   T.lul / T.met                each member of class T as declared, inherited
//                                ones too, sorted by name / the member's name
//   T.sublul / T.submet          the same for the class that T's default
//                                property returns
//   funcnames.lul / funcparams.lul  the functions, built-ins and methods that
//                                take parameters / on the same line, each
//                                parameter ("Name: Type = default") joined by "; "
using CompletionFiles = std::map<QString, QStringList>;

// The lists for everything the script and its parents have registered. A
// name the script registers hides the same name in a parent; a method name
// found in several classes keeps the first class's parameters.
CompletionFiles buildCompletionLists(const TfsScript& script);

// Registers the script API as a run of MallowbrineEx does (under the global
// unit) and writes the lists into the folder, creating it when needed. A
// file whose content is unchanged is left alone; list files of classes that
// are no longer registered are removed. False with the reason on failure.
bool writeCompletionLists(const QString& folder, QString* error);

// The parameters of a declaration such as
//   "procedure Upload(LocalPath, RemotePath: string; Recursive: boolean = false)"
// one entry per name: "LocalPath: string", "RemotePath: string",
// "Recursive: boolean = false"; a var or out parameter keeps its word.
QStringList declaredParameters(const QString& declaration);

} // namespace metadata
} // namespace mb
