#include "common/JoinRules.h"
#include "common/Sha256.h"
#include "common/StreamChecksums.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <openssl/evp.h>

#include <random>

namespace {

// The reference: OpenSSL's sum of everything added so far, in lower-case hex. Growing one
// byte at a time, it gives the sum of every length without summing each from the start.
class RunningSum {
public:
    RunningSum() { EVP_DigestInit_ex(m_context, EVP_sha256(), nullptr); }
    ~RunningSum()
    {
        EVP_MD_CTX_free(m_copy);
        EVP_MD_CTX_free(m_context);
    }
    RunningSum(const RunningSum &) = delete;
    RunningSum &operator=(const RunningSum &) = delete;

    void add(const unsigned char *data, size_t count) { EVP_DigestUpdate(m_context, data, count); }
    QString soFar()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (EVP_MD_CTX_copy_ex(m_copy, m_context) != 1 || EVP_DigestFinal_ex(m_copy, digest, &length) != 1)
            return QStringLiteral("(OpenSSL failed)");
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
    }

private:
    EVP_MD_CTX *m_context = EVP_MD_CTX_new();
    EVP_MD_CTX *m_copy = EVP_MD_CTX_new();
};

// OpenSSL's sum of a few bytes, or a sign that it failed.
QString openSslSum(const char *data, size_t count)
{
    RunningSum sum;
    sum.add(reinterpret_cast<const unsigned char *>(data), count);
    return sum.soFar();
}

// Whether this processor lists the instructions the lanes need (Linux names them so).
bool cpuInfoListsShaInstructions()
{
    QFile info(QStringLiteral("/proc/cpuinfo"));
    if (!info.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = info.readAll();
    for (const char *flag : {" sha_ni", " sse4_1", " ssse3"})
        if (!text.contains(QByteArray(flag) + ' ') && !text.contains(QByteArray(flag) + '\n'))
            return false;
    return true;
}

} // namespace

class TestSha256 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The pair's two paths, the processor's lanes and the library's sums (which every other
    // processor takes), against OpenSSL: every length up to 4096 bytes, starting at every
    // offset from a 64-byte boundary, fed in random chunks through all three ways in. The
    // second sum began a few bytes earlier, so its 64-byte blocks never line up with the
    // first's, as a split's whole source against its pieces.
    void pairMatchesOpenSsl_data()
    {
        QTest::addColumn<bool>("lanes");
        QTest::newRow("the processor's lanes") << true;
        QTest::newRow("the library's sums") << false;
    }
    void pairMatchesOpenSsl()
    {
        QFETCH(bool, lanes);
        if (lanes && !Sha256Pair::canInterleave())
            QSKIP("This processor has no SHA instructions: the lanes are never used here");
        Sha256Pair pair(lanes);
        QCOMPARE(pair.interleaves(), lanes);

        constexpr int kLongest = 4096;
        std::mt19937 random(20240615);
        // 64 bytes of lead-in for the second sum, then the longest run at the largest offset.
        alignas(64) static unsigned char buffer[64 + 63 + kLongest];
        for (unsigned char &byte : buffer)
            byte = static_cast<unsigned char>(random());
        for (int offset = 0; offset < 64; ++offset) {
            const unsigned char *data = buffer + 64 + offset;
            // Every lead from 0 to 63 once over the offsets.
            const int lead = (offset * 37 + 11) % 64;
            RunningSum first;
            RunningSum second;
            second.add(data - lead, size_t(lead));
            for (int length = 0; length <= kLongest; ++length) {
                pair.addSecond(reinterpret_cast<const char *>(data - lead), lead);
                for (int at = 0; at < length;) {
                    const int chunk = qMin(length - at, 1 + int(random() % 300));
                    const char *bytes = reinterpret_cast<const char *>(data + at);
                    if (random() % 2) {
                        pair.addBoth(bytes, chunk);
                    } else {
                        pair.addFirst(bytes, chunk);
                        pair.addSecond(bytes, chunk);
                    }
                    at += chunk;
                }
                const QString firstSum = pair.finishFirst();
                const QString secondSum = pair.finishSecond();
                if (firstSum != first.soFar() || secondSum != second.soFar())
                    QFAIL(qPrintable(QStringLiteral("length %1 at offset %2 (lead %3): %4 / %5")
                                         .arg(length)
                                         .arg(offset)
                                         .arg(lead)
                                         .arg(firstSum, secondSum)));
                if (length < kLongest) {
                    first.add(data + length, 1);
                    second.add(data + length, 1);
                }
            }
        }
    }

    // The lanes are taken exactly where the processor has what they need; elsewhere, or when
    // not wanted, the library sums.
    void lanesOnlyWhereTheProcessorHasThem()
    {
#if defined(__x86_64__) && defined(Q_OS_LINUX)
        QCOMPARE(Sha256Pair::canInterleave(), cpuInfoListsShaInstructions());
#else
        QVERIFY(!Sha256Pair::canInterleave());
#endif
        QCOMPARE(Sha256Pair(true).interleaves(), Sha256Pair::canInterleave());
        QVERIFY(!Sha256Pair(false).interleaves());
    }

    // A library that cannot sum (here: configured with no provider of SHA-256) gives no digest,
    // never a made-up one, and a split's checksum file is then refused, not written wrong. Run
    // in a child, since OpenSSL reads its configuration once per process.
    void aFailingLibraryGivesNoDigest()
    {
        if (qEnvironmentVariableIsSet("ZORVIK_TEST_SHA256_BROKEN")) {
            if (openSslSum("a", 1).size() == 64)
                QSKIP("This OpenSSL ignores OPENSSL_CONF");
            Sha256 sum;
            sum.add("abc", 3);
            QCOMPARE(sum.finish(), QString());
            Sha256Pair pair(false);
            pair.addBoth("abc", 3);
            QCOMPARE(pair.finishFirst(), QString());
            QCOMPARE(pair.finishSecond(), QString());

            QTemporaryDir dir;
            StreamChecksums sums(qint64(2), false, StreamChecksums::Workers::Two);
            sums.copied("abc", 3);
            const platform::Failure refusal =
                writeSplitChecksums(sums, dir.filePath(QStringLiteral("a.bin")), dir.path(),
                                    {QStringLiteral("a.000"), QStringLiteral("a.001")}, false);
            QVERIFY(refusal.failed());
            QCOMPARE(refusal.path, dir.filePath(QStringLiteral("a.sha256")));
            QVERIFY(!QFile::exists(refusal.path));
            return;
        }
        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("openssl.cnf"));
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Only the null provider: nothing can be summed.
        file.write("openssl_conf = init\n[init]\nproviders = providers\n"
                   "[providers]\nnull = null\n[null]\nactivate = 1\n");
        file.close();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("OPENSSL_CONF"), config);
        environment.insert(QStringLiteral("ZORVIK_TEST_SHA256_BROKEN"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("aFailingLibraryGivesNoDigest")});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        if (output.contains("SKIP"))
            QSKIP("This OpenSSL ignores OPENSSL_CONF");
    }
};

QTEST_GUILESS_MAIN(TestSha256)
#include "test_Sha256.moc"
