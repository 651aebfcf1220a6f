#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <sys/stat.h>

class QSettings;

namespace velmora::settings_reading {

// The reading of the settings store's files: each read as any file from outside (a regular file,
// never waited on, of a bounded size) and parsed by QSettings from memory, the last reading of
// each file kept while the file is the one it read.

// Far more than any settings file holds: a larger file at the name is not one of them.
constexpr qint64 kMaxSettingsBytes = qint64(16) << 20;

// What a settings file holds, as QSettings reads it: every key with its value, and the sections.
struct Parsed {
  QMap<QString, QVariant> values;
  QStringList sections;
  // What stood at the name could not be read (told): the values are the defaults, not the file's.
  bool unread = false;
};
Parsed contents(const QSettings& s);

// A settings file's bytes as the program's own opening finds them: a regular file (through the
// links at its name), never waited on, of a bounded size. No file at the name is no settings yet.
struct Found {
  bool exists = false;
  QByteArray bytes;
  struct stat st {};
};
// False, with `why`, where what stands at the name is no file to read or cannot be read.
bool readFile(const QString& file, Found* found, QString* why);

// What `bytes` hold as settings, parsed by QSettings itself; none, with `why`, where it cannot.
std::optional<Parsed> parse(const QByteArray& bytes, QString* why);

// The settings `file` holds; none (the defaults, marked unread) when what stands at its name cannot
// be read, which `told` is given with its cause.
std::shared_ptr<const Parsed> read(const QString& file, void (*told)(const QString& file, const QString& why));
// Drops the reading kept of `file`: its next read reads it.
void forget(const QString& file);

}  // namespace velmora::settings_reading
