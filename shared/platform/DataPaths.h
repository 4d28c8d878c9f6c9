#pragma once

#include <QByteArray>
#include <QString>

#include <span>

// Where the programs keep their data and settings on Linux, and the private
// folder and file helpers that go with them. The only place that reads the
// XDG variables.
namespace mb {

// $MALLOWBRINE_DATA_DIR, else ${XDG_DATA_HOME:-~/.local/share}/Mallowbrine. No trailing "/".
QString dataDir();
// ${XDG_CONFIG_HOME:-~/.config}/Mallowbrine. No trailing "/".
QString configDir();

// Makes sure $XDG_RUNTIME_DIR names a folder when the session gave none (cron,
// services, CI): then it is set to a folder of ours below the temporary folder,
// created 0700 and checked to be a real folder of this user, so the toolkit
// needs no fallback of its own and says nothing about one. Returns the folder
// the variable names afterwards; empty when it stays unset because that folder
// is unusable (another user's, a link or a file).
QString provideRuntimeDir();

// Creates the folder and its missing parents; folders it creates get mode 0700.
// True when the folder exists afterwards.
bool ensurePrivateDir(const QString& path);

// Writes the file through a temporary file in the same folder (".mb-XXXXXX")
// renamed into place, with exactly the permission bits mode whatever the
// umask. A link at path is replaced, never followed. False (and the old file
// untouched) on failure.
bool writeFileWithMode(const QString& path, std::span<const QByteArray> parts, unsigned mode,
                       QString* error = nullptr);

// writeFileWithMode with mode 0600.
bool writePrivateFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);
// The same with the content given in parts, written one after the other.
bool writePrivateFile(const QString& path, std::span<const QByteArray> parts, QString* error = nullptr);

} // namespace mb
