#pragma once

#include <QString>

#include <initializer_list>

namespace mb {

// The mandatory-argument test that every client operation makes before it
// does anything: a required text is empty when nothing but codes up to 32
// (blanks and control characters) is left of it.
bool blankArgument(const QString& s);

// Logs "Method "%s": cannot leave mandatory parameters empty" with method at
// level 4 when any of args is blank or any of objects missing; true when all
// are there. The arguments are not changed: the operation goes on with them
// as they are.
bool mandatoryArguments(const char* method, std::initializer_list<QString> args,
                        std::initializer_list<const void*> objects = {});

} // namespace mb
