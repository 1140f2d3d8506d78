#include "journal/journal.h"
#include "journal/journal_settings.h"
#include "journal/writer_process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

namespace torv {
namespace {

JournalEntry Row(const std::string& time, const std::string& serial, bool success,
                 const std::string& operation = "write")
{
    JournalEntry e;
    e.timeUtc = time;
    e.program = "torvctl";
    e.operation = operation;
    e.port = "/dev/ttyUSB0";
    e.adapter = "ftdi_sio, USB 0403:6001";
    e.outcome = success ? "success" : "prompt H: Cancel";
    e.success = success;
    e.exitCode = success ? 0 : 5;
    e.deviceType = 13;
    e.date = "12.03.2007";
    e.serial = serial;
    e.version = "1.23";
    e.infoHex = "071234";
    e.blockReadHex = "0130005D";
    e.blockWrittenHex = "0130005E";
    e.f1BeforeMHz = 146.0;
    e.f1AfterMHz = 150.0125;
    return e;
}

class JournalTest : public ::testing::Test {
protected:
    std::string Path() const { return dir.filePath("journal/journal.sqlite").toStdString(); }
    QTemporaryDir dir;
};

TEST_F(JournalTest, RowsComeBackNewestFirstWithEveryField)
{
    Journal journal(Path());
    ASSERT_TRUE(journal.IsOpen()) << journal.Error();
    JournalEntry first = Row("2026-12-01T13:00:00+03:00", "13071234", true);
    JournalEntry second = Row("2026-12-02T10:00:00.000Z", "13071234", false);
    second.readBackHex = "FF";
    second.f2BeforeMHz = 160.5;
    second.bench = "bench-7";
    second.station = "/dev/ttyUSB1";
    second.operatorName = "Иванова";
    second.orderCode = "A-17";
    second.durationMs = 2500;
    ASSERT_TRUE(journal.Append(first));
    ASSERT_TRUE(journal.Append(second));
    ASSERT_TRUE(journal.Append(Row("", "13070001", true)));  // stamped now
    EXPECT_FALSE(journal.Append(Row("yesterday", "13070002", true)));

    const std::vector<JournalEntry> rows = journal.Find({}).value();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].serial, "13070001");
    EXPECT_EQ(rows[0].timeUtc.size(), std::string("2026-12-09T01:02:03.456Z").size());
    const JournalEntry& back = rows[1];
    EXPECT_EQ(back.timeUtc, second.timeUtc);
    EXPECT_EQ(rows[2].timeUtc, "2026-12-01T10:00:00.000Z");  // given with an offset, stored in UTC
    EXPECT_EQ(back.program, "torvctl");
    EXPECT_EQ(back.outcome, "prompt H: Cancel");
    EXPECT_FALSE(back.success);
    EXPECT_EQ(back.exitCode, 5);
    EXPECT_EQ(back.deviceType, 13);
    EXPECT_EQ(back.adapter, second.adapter);
    EXPECT_EQ(back.blockWrittenHex, "0130005E");
    EXPECT_EQ(back.readBackHex, "FF");
    EXPECT_EQ(back.f1BeforeMHz, 146.0);
    EXPECT_EQ(back.f2BeforeMHz, 160.5);
    EXPECT_EQ(rows[2].f2BeforeMHz, std::nullopt);
    EXPECT_EQ(rows[2].f2AfterMHz, std::nullopt);
    EXPECT_EQ(back.bench, "bench-7");
    EXPECT_EQ(back.station, "/dev/ttyUSB1");
    EXPECT_EQ(back.operatorName, "Иванова");
    EXPECT_EQ(back.orderCode, "A-17");
    EXPECT_EQ(back.durationMs, 2500);
    EXPECT_EQ(rows[2].durationMs, std::nullopt);
    EXPECT_FALSE(rows[2].bench.empty());  // the host name
    EXPECT_EQ(rows[2].programVersion.find('.') != std::string::npos, true) << rows[2].programVersion;
    EXPECT_EQ(QUuid(QString::fromStdString(rows[2].uuid)).version(), QUuid::Random) << rows[2].uuid;
    EXPECT_NE(rows[0].uuid, rows[1].uuid);

    // Only its owner may read it, and it is kept with write-ahead logging.
    struct stat info {};
    ASSERT_EQ(::stat(Path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(Path() + "-wal")));
}

// SQLite's rollback journal, chosen for a journal that must live on a network file system.
TEST_F(JournalTest, ARollbackJournalIsKeptWhenChosen)
{
    {
        Journal journal(Path(), JournalAccess::Write, JournalMode::Delete);
        ASSERT_TRUE(journal.Append(Row("", "13071234", true))) << journal.Error();
        EXPECT_FALSE(QFile::exists(QString::fromStdString(Path() + "-wal")));
    }
    EXPECT_EQ(Journal::ModeNamed("delete"), JournalMode::Delete);
    EXPECT_EQ(Journal::ModeNamed("WAL"), std::nullopt);
    Journal reader(Path(), JournalAccess::ReadOnly);
    EXPECT_EQ(reader.Find({}).value().size(), 1u);
}

TEST_F(JournalTest, FindFiltersBySerialTimeOutcomeAndOperation)
{
    Journal journal(Path());
    ASSERT_TRUE(journal.IsOpen()) << journal.Error();
    journal.Append(Row("2026-11-30T23:59:59.000Z", "A", true, "read"));
    journal.Append(Row("2026-12-01T08:00:00.000Z", "A", false));
    journal.Append(Row("2026-12-01T18:00:00.000Z", "B", true));
    journal.Append(Row("2026-12-03T00:00:00.000Z", "A", true));
    JournalEntry demo = Row("2026-12-05T00:00:00.000Z", "A", true);
    demo.demo = true;
    journal.Append(demo);
    const auto at = [](const char* time) { return ParseStoredTime(time).value(); };
    struct Case {
        const char* what;
        JournalQuery query;
        std::size_t rows;
    };
    const Case cases[] = {
        {"serial", {.serial = "A"}, 4},
        {"since an instant, inclusive", {.since = at("2026-12-01T08:00:00Z")}, 4},
        {"before an instant, exclusive", {.before = at("2026-12-01T11:00:00+03:00")}, 1},
        {"a day", {.since = at("2026-12-01T00:00:00Z"), .before = at("2026-12-02T00:00:00Z")}, 2},
        {"failures", {.success = false}, 1},
        {"reads of A", {.serial = "A", .operation = "read"}, 1},
        {"runs on the demo line", {.demo = true}, 1},
        {"real units", {.demo = false}, 4},
        {"limit", {.limit = 2}, 2},
        {"unknown serial", {.serial = "C"}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(journal.Find(c.query).value().size(), c.rows) << c.what;
}

TEST_F(JournalTest, JournalThatCannotBeOpenedSaysWhyAndTakesNothing)
{
    Journal nowhere("/dev/null/journal.sqlite");
    EXPECT_FALSE(nowhere.IsOpen());
    EXPECT_NE(nowhere.Error().find("/dev/null/journal.sqlite"), std::string::npos) << nowhere.Error();
    EXPECT_FALSE(nowhere.Append(Row("", "A", true)));
    EXPECT_EQ(nowhere.Find({}), std::nullopt);

    // A journal from a newer program is left as it is.
    {
        Journal journal(Path());
        ASSERT_TRUE(journal.IsOpen());
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "newer");
        db.setDatabaseName(QString::fromStdString(Path()));
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec("UPDATE schema_version SET version = 99");
        db.close();
    }
    QSqlDatabase::removeDatabase("newer");
    Journal newer(Path());
    EXPECT_FALSE(newer.IsOpen());
    EXPECT_NE(newer.Error().find("newer version"), std::string::npos) << newer.Error();
}

TEST_F(JournalTest, TwoWritersAtOnceLoseNoRow)
{
    constexpr int kRowsEach = 150;
    auto writer = [&](const std::string& serial) {
        Journal journal(Path());
        ASSERT_TRUE(journal.IsOpen()) << journal.Error();
        for (int i = 0; i < kRowsEach; ++i)
            ASSERT_TRUE(journal.Append(Row("", serial, true))) << journal.Error();
    };
    {
        Journal create(Path());
    }  // both writers find the schema in place
    std::thread a(writer, "A");
    std::thread b(writer, "B");
    a.join();
    b.join();
    Journal journal(Path());
    EXPECT_EQ(journal.Find({.serial = "A"}).value().size(), static_cast<std::size_t>(kRowsEach));
    EXPECT_EQ(journal.Find({.serial = "B"}).value().size(), static_cast<std::size_t>(kRowsEach));
}

// What each state of the journal's file gives a reader and a writer. Nothing is created
// but a missing journal that is written, and nothing that is not the journal is changed.
TEST_F(JournalTest, EachFileStateIsUsedOrRefusedWithItsReason)
{
    const std::string own = dir.filePath("hostname").toStdString();  // stands in for /etc/hostname
    const auto write = [](const std::string& path, const char* text) {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    const auto journalWith = [&](const std::string& path, const char* statement) {
        for (const char* time : {"2026-12-01T08:00:00Z", "2026-12-01T10:00:00Z", "2026-12-01T12:00:00Z"})
            ASSERT_TRUE(Journal(path).Append(Row(time, "A", true)));
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "by-hand");
        db.setDatabaseName(QString::fromStdString(path));
        ASSERT_TRUE(db.open());
        if (*statement) {
            ASSERT_TRUE(QSqlQuery(db).exec(statement));
        }
        db.close();
    };
    struct Case {
        const char* state;
        std::function<void(const std::string& path)> make;
        const char* reading;  // what the reader's error says; empty: it reads
        const char* writing;  // likewise the writer's
    };
    const Case cases[] = {
        {"missing", [](const std::string&) {}, "does not exist", ""},
        {"empty", [&](const std::string& path) { write(path, ""); }, "", ""},
        {"corrupt",
         [&](const std::string& path) {
             journalWith(path, "");
             QSqlDatabase::removeDatabase("by-hand");
             QFile file(QString::fromStdString(path));
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.seek(2 * 4096);  // the page of the operations table
             file.write("\xDE\xAD\xBE\xEF\xDE\xAD\xBE\xEF");
         },
         "database disk image is malformed", "database disk image is malformed"},
        {"not a database", [&](const std::string& path) { write(path, "serial,f1\n"); }, "not an SQLite database",
         "not an SQLite database"},
        {"foreign database",
         [&](const std::string& path) {
             {
                 QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "by-hand");
                 db.setDatabaseName(QString::fromStdString(path));
                 ASSERT_TRUE(db.open());
                 ASSERT_TRUE(QSqlQuery(db).exec("CREATE TABLE contacts (name TEXT)"));
                 db.close();
             }
             ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
         },
         "database of another program (tables contacts)", "database of another program"},
        {"symbolic link",
         [&](const std::string& path) {
             write(own, "bench-7\n");
             ASSERT_EQ(::symlink(own.c_str(), path.c_str()), 0);
         },
         "symbolic link", "symbolic link"},
        {"newer schema", [&](const std::string& path) { journalWith(path, "UPDATE schema_version SET version = 99"); },
         "newer version of the programmer (schema 99", "newer version of the programmer (schema 99"},
        {"folder open to others",
         [&](const std::string& path) {
             journalWith(path, "");
             ASSERT_EQ(::chmod(QFileInfo(QString::fromStdString(path)).path().toLocal8Bit(), 0777), 0);
         },
         "may be changed by other users (mode 0777)", "may be changed by other users"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        QTemporaryDir folder;
        const std::string path = folder.filePath("journal.sqlite").toStdString();
        c.make(path);
        QSqlDatabase::removeDatabase("by-hand");
        const auto contents = [&] {
            struct stat info {};
            QFile file(QString::fromStdString(path));
            return ::stat(path.c_str(), &info) == 0 && file.open(QIODevice::ReadOnly)
                       ? std::to_string(info.st_mode) + ":" + file.readAll().toStdString()
                       : std::string("missing");
        };
        const std::string before = contents();

        std::string reading;
        {
            Journal reader(path, JournalAccess::ReadOnly);
            const std::optional<std::vector<JournalEntry>> rows = reader.IsOpen() ? reader.Find({}) : std::nullopt;
            reading = rows ? "" : reader.Error();
        }
        EXPECT_EQ(contents(), before) << "a reader changes nothing";
        std::string writing;
        {
            Journal writer(path);
            writing = writer.Append(Row("", "C", true)) ? "" : writer.Error();
        }
        for (const auto& [what, expected] : {std::pair{reading, c.reading}, std::pair{writing, c.writing}}) {
            if (*expected) {
                EXPECT_NE(what.find(expected), std::string::npos) << what;
                EXPECT_NE(what.find(path), std::string::npos) << what;
            } else {
                EXPECT_EQ(what, "");
            }
        }
        if (*c.writing) {
            EXPECT_EQ(contents(), before) << "a refused file is left as it was";
        }
    }
}

TEST_F(JournalTest, ANewJournalIsPrivateWhateverTheUmask)
{
    const mode_t umask = ::umask(0);
    Journal journal(Path());
    const bool appended = journal.Append(Row("", "A", true));
    ::umask(umask);
    ASSERT_TRUE(appended) << journal.Error();
    struct stat info {};
    ASSERT_EQ(::stat(QFileInfo(QString::fromStdString(Path())).path().toLocal8Bit(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    for (const std::string& file : {Path(), Path() + "-wal"}) {
        ASSERT_EQ(::stat(file.c_str(), &info), 0) << file;
        EXPECT_EQ(info.st_mode & 07777, 0600u) << file;
    }
}

// A write's row exists from before its block went out: in progress while its writer runs,
// interrupted once the writer is gone (another boot, no such process), done when completed.
TEST_F(JournalTest, AWritesRowIsInProgressUntilCompletedAndInterruptedWhenItsWriterIsGone)
{
    Journal journal(Path());
    ASSERT_TRUE(journal.IsOpen()) << journal.Error();
    JournalEntry begun = Row("2026-12-01T10:00:00.000Z", "13071234", false);
    begun.outcome = "in progress";
    const std::optional<long long> running = journal.BeginWrite(begun);
    const std::optional<long long> cutShort = journal.BeginWrite(Row("2026-12-01T09:00:00.000Z", "13071235", false));
    const std::optional<long long> abandoned = journal.BeginWrite(Row("2026-12-01T08:00:00.000Z", "13071236", false));
    ASSERT_TRUE(running && cutShort && abandoned) << journal.Error();
    EXPECT_EQ(journal.Find({}).value()[0].state, RowState::InProgress);
    const std::string identity = journal.Find({}).value()[0].uuid;  // kept when the row is completed

    // The second row's writer ran in an earlier boot; the third was abandoned by its writer.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "writer-gone");
        db.setDatabaseName(QString::fromStdString(Path()));
        ASSERT_TRUE(db.open());
        QSqlQuery update(db);
        ASSERT_TRUE(update.exec(
            QString("UPDATE operations SET writer_boot_id = 'an earlier boot' WHERE id = %1").arg(*cutShort)));
    }
    QSqlDatabase::removeDatabase("writer-gone");
    JournalEntry interrupted = Row("2026-12-01T08:00:00.000Z", "13071236", false);
    interrupted.state = RowState::Interrupted;
    ASSERT_TRUE(journal.Complete(*abandoned, interrupted));
    JournalEntry done = Row("2026-12-01T10:00:00.000Z", "13071234", true);
    done.readBackHex = "0130005E";

    std::vector<JournalEntry> rows = journal.Find({}).value();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].state, RowState::InProgress);
    EXPECT_EQ(rows[0].outcome, "in progress");
    EXPECT_EQ(rows[0].blockWrittenHex, "0130005E");
    EXPECT_EQ(rows[1].state, RowState::Interrupted);
    EXPECT_EQ(rows[2].state, RowState::Interrupted);

    ASSERT_TRUE(journal.Complete(*running, done));
    rows = journal.Find({}).value();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].state, RowState::Done);
    EXPECT_TRUE(rows[0].success);
    EXPECT_EQ(rows[0].readBackHex, "0130005E");
    EXPECT_EQ(rows[0].uuid, identity);
}

// The table as files of schema 4 hold it, column by column: name, type, NOT NULL, default.
TEST_F(JournalTest, ANewJournalHasTheOperationsTableOfItsSchema)
{
    {
        Journal create(Path());
    }
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "schema");
    db.setDatabaseName(QString::fromStdString(Path()));
    ASSERT_TRUE(db.open());
    QStringList columns;
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("PRAGMA table_info(operations)"));
        while (q.next())
            columns << QString("%1 %2 %3 %4")
                           .arg(q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                q.value(4).toString());
        ASSERT_TRUE(q.exec("SELECT version FROM schema_version") && q.next());
        EXPECT_EQ(q.value(0).toInt(), 4);
    }
    db.close();
    db = {};
    QSqlDatabase::removeDatabase("schema");
    const QStringList expected = {
        "id INTEGER 0 ",
        "time_utc TEXT 1 ",
        "program TEXT 1 ",
        "operation TEXT 1 ",
        "port TEXT 0 ",
        "adapter TEXT 0 ",
        "outcome TEXT 1 ",
        "success INTEGER 1 ",
        "exit_code INTEGER 0 ",
        "device_type INTEGER 0 ",
        "date TEXT 0 ",
        "serial TEXT 0 ",
        "version TEXT 0 ",
        "info_hex TEXT 0 ",
        "block_read_hex TEXT 0 ",
        "block_written_hex TEXT 0 ",
        "read_back_hex TEXT 0 ",
        "f1_before_mhz REAL 0 ",
        "f2_before_mhz REAL 0 ",
        "f1_after_mhz REAL 0 ",
        "f2_after_mhz REAL 0 ",
        "state TEXT 1 'done'",
        "writer_pid INTEGER 0 ",
        "writer_boot_id TEXT 0 ",
        "writer_start INTEGER 0 ",
        "demo INTEGER 1 0",
        "uuid TEXT 0 ",
        "bench TEXT 1 ''",
        "station TEXT 1 ''",
        "operator TEXT 1 ''",
        "order_code TEXT 1 ''",
        "program_version TEXT 1 ''",
        "duration_ms INTEGER 0 ",
        "run_id TEXT 1 ''",
        "sent INTEGER 1 0",
    };
    EXPECT_EQ(columns, expected);
}

// Journals of earlier releases keep every row: one written before rows had a state (schema
// 1), and one of the release before rows said where they came from (schema 3), whose rows
// each get an identity of their own and nothing else they did not record.
TEST_F(JournalTest, AnOlderJournalIsBroughtForwardWithItsRows)
{
    const QString firstColumns =
        "CREATE TABLE operations (id INTEGER PRIMARY KEY, time_utc TEXT NOT NULL, program TEXT NOT NULL,"
        " operation TEXT NOT NULL, port TEXT, adapter TEXT, outcome TEXT NOT NULL, success INTEGER NOT NULL,"
        " exit_code INTEGER, device_type INTEGER, date TEXT, serial TEXT, version TEXT, info_hex TEXT,"
        " block_read_hex TEXT, block_written_hex TEXT, read_back_hex TEXT, f1_before_mhz REAL,"
        " f2_before_mhz REAL, f1_after_mhz REAL, f2_after_mhz REAL";
    const QString insert =
        "INSERT INTO operations (time_utc, program, operation, outcome, success, serial, f1_after_mhz) VALUES "
        "('2026-11-30T10:00:00.000Z', 'window', 'write', 'success', 1, '13071234', 151.0), "
        "('2026-11-30T11:00:00.000Z', 'torvctl', 'read', 'success', 1, '13071235', 152.0)";
    const struct {
        int version;
        QString create;
    } releases[] = {
        {1, firstColumns + ")"},
        {3, firstColumns + ", state TEXT NOT NULL DEFAULT 'done', writer_pid INTEGER, writer_boot_id TEXT,"
                           " writer_start INTEGER, demo INTEGER NOT NULL DEFAULT 0)"},
    };
    for (const auto& [version, create] : releases) {
        SCOPED_TRACE(version);
        QFile::remove(QString::fromStdString(Path()));
        QDir().mkpath(dir.filePath("journal"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "old-schema");
            db.setDatabaseName(QString::fromStdString(Path()));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            for (const QString& statement :
                 {QString("CREATE TABLE schema_version (version INTEGER NOT NULL)"),
                  QString("INSERT INTO schema_version VALUES (%1)").arg(version), create,
                  QString("CREATE INDEX operations_by_serial ON operations (serial, time_utc)"), insert})
                ASSERT_TRUE(q.exec(statement)) << statement.toStdString();
        }
        QSqlDatabase::removeDatabase("old-schema");
        Journal journal(Path());
        ASSERT_TRUE(journal.IsOpen()) << journal.Error();
        ASSERT_TRUE(journal.Append(Row("2026-12-01T10:00:00Z", "13071236", true)));
        const std::vector<JournalEntry> rows = journal.Find({}).value();
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[2].serial, "13071234");
        EXPECT_EQ(rows[2].f1AfterMHz, 151.0);
        EXPECT_EQ(rows[1].program, "torvctl");
        for (const JournalEntry& row : rows) {
            EXPECT_EQ(row.state, RowState::Done);
            EXPECT_FALSE(row.demo);
            const QUuid uuid(QString::fromStdString(row.uuid));
            EXPECT_EQ(uuid.version(), QUuid::Random) << row.uuid;
            EXPECT_EQ(uuid.variant(), QUuid::DCE) << row.uuid;
        }
        EXPECT_NE(rows[1].uuid, rows[2].uuid);
        EXPECT_TRUE(rows[2].bench.empty() && rows[2].programVersion.empty() && !rows[2].durationMs);
        EXPECT_FALSE(rows[0].bench.empty());  // a new row says where it came from
        EXPECT_FALSE(rows[0].programVersion.empty());
    }
}

TEST(WriterProcess, OnlyTheSameProcessInTheSameBootStillRuns)
{
    const WriterProcess self = ThisWriterProcess();
    EXPECT_TRUE(StillRunning(self));
    WriterProcess otherBoot = self;
    otherBoot.bootId = "an earlier boot";
    WriterProcess reusedId = self;  // the same number, a process started at another time
    reusedId.startTicks += 1;
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const WriterProcess ended{child, self.bootId, 1};
    for (const WriterProcess& gone : {otherBoot, reusedId, ended})
        EXPECT_FALSE(StillRunning(gone)) << gone.pid << " " << gone.bootId;
}

TEST(JournalPath, EnvironmentChoosesTheFile)
{
    const char* const variables[] = {"TORV_JOURNAL", "XDG_DATA_HOME", "HOME"};
    std::vector<QByteArray> saved;
    for (const char* variable : variables)
        saved.push_back(qgetenv(variable));
    const struct {
        const char* values[3];  // as the variables above; empty: unset
        const char* path;
    } cases[] = {
        {{"/tmp/elsewhere.sqlite", "/data", "/home/u"}, "/tmp/elsewhere.sqlite"},
        {{"", "/tmp/data", "/home/u"}, "/tmp/data/torv-programmer/journal.sqlite"},
        {{"", "relative/data", "/home/u"}, "/home/u/.local/share/torv-programmer/journal.sqlite"},
        {{"", "", "/home/u/"}, "/home/u/.local/share/torv-programmer/journal.sqlite"},
        {{"", "", ""}, ""},
        {{"", "data", "home"}, ""},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 3; ++i)
            *c.values[i] ? qputenv(variables[i], c.values[i]) : qunsetenv(variables[i]);
        EXPECT_EQ(Journal::DefaultPath(), c.path);
    }
    for (int i = 0; i < 3; ++i)
        qputenv(variables[i], saved[static_cast<std::size_t>(i)]);
    Journal none("");
    EXPECT_FALSE(none.IsOpen());
    EXPECT_NE(none.Error().find("neither HOME nor XDG_DATA_HOME"), std::string::npos) << none.Error();
}

}  // namespace
}  // namespace torv

namespace torv {
namespace {

// A connection string as any text shows it: every password masked, the rest kept.
TEST(MaskPasswords, EveryFormOfPasswordIsMasked)
{
    const std::pair<const char*, const char*> cases[] = {
        {"host=srv dbname=torv user=bench1", "host=srv dbname=torv user=bench1"},
        {"host=srv password=s3cret user=b", "host=srv password=*** user=b"},
        {"PASSWORD = 's3 cr\\'et' dbname=torv", "PASSWORD = *** dbname=torv"},
        {"host=a;password=x;port=1", "host=a;password=***;port=1"},
        {"postgresql://bench1:s3cret@srv/torv", "postgresql://bench1:***@srv/torv"},
        {"password authentication failed for user \"b\"", "password authentication failed for user \"b\""},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(MaskPasswords(text), shown) << text;
}

}  // namespace
}  // namespace torv
