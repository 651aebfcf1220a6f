#pragma once
#include <QString>
#include <QList>
#include <QStringList>
#include <functional>

namespace velmora {

// Per-user settings addressed by application, section and key, all text, a default on every
// read. Each application is its own INI file in the user's configuration folder, read as any file
// from outside (a regular file, never waited on, of a bounded size) and parsed by QSettings from
// memory, so that a read makes no file; what is no such file at its name is told and read as the
// defaults.
class SettingsStore {
 public:
  static QString get(const QString& app, const QString& section, const QString& key,
                     const QString& defaultValue = QString());
  static void set(const QString& app, const QString& section, const QString& key, const QString& value);
  // Writes several changes of one application together, in one write: the file holds all of them
  // or none. False (told) when the file could not be written.
  struct Entry {
    QString section, key, value;
    // Removes the key instead, or the whole section when the key is empty.
    bool removes = false;
  };
  static Entry removal(const QString& section, const QString& key = QString()) { return {section, key, {}, true}; }
  static bool setMany(const QString& app, const QList<Entry>& entries);
  // What a settings file holds as an update finds it: a value with a default, and the sections.
  struct Current {
    std::function<QString(const QString& section, const QString& key, const QString& defaultValue)> get;
    std::function<QStringList()> sections;
  };
  // Writes the changes `changes` works out from the file as it stands, in one write inside the
  // write's lock: what another writer stored since this program last read the file is kept. No
  // changes leave the file as it is. With `why`, a failure is the caller's to tell (its cause is
  // put there), each time; without, it is told once as any other write.
  static bool update(const QString& app, const std::function<QList<Entry>(const Current&)>& changes,
                     QString* why = nullptr);
  // The file as it stands now, read once: every look in it answers from that one reading, so that
  // many looks cost one reading of the file however soon after a write they come.
  static Current current(const QString& app);
  static void removeKey(const QString& app, const QString& section, const QString& key);
  static void removeSection(const QString& app, const QString& section);
  static QStringList sections(const QString& app);
  // False when the application's settings file is there but cannot be read (told once, as every
  // read of it gives the defaults): what was read of it is not what it holds.
  static bool readable(const QString& app);

  // Whole numbers with a fallback when the stored text is not one.
  static int getInt(const QString& app, const QString& section, const QString& key, int defaultValue);
  static bool getBool(const QString& app, const QString& section, const QString& key, bool defaultValue);

  // The file that holds one application's settings.
  static QString fileFor(const QString& app);

  // Called, from the thread of the write, the first time in a run that a write to a settings file
  // fails, with a message naming the file and its folder (also logged). Setting a handler starts
  // the count anew.
  using FailureHandler = std::function<void(const QString& message)>;
  static void onWriteFailure(FailureHandler handler);
  // Called the same way the first time in a run that a settings file cannot be read (something
  // else than a file stands at its name, or it cannot be opened), naming what was found there; the
  // program then goes on with the defaults.
  static void onReadFailure(FailureHandler handler);
};

// The settings application of a profile ("Vantro" & profile).
inline QString profileSettingsApp(const QString& profile) { return QStringLiteral("Vantro") + profile; }

}  // namespace velmora
