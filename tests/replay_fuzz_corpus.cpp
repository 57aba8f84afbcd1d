// Every seed of a fuzz target's corpus through the target's own entry functions, built
// without libFuzzer: what the fuzzer once got past must stay handled in every run of
// the suite (and under the sanitizers in theirs). A seed that trips one of the
// target's checks aborts the run; the last seed named on standard error is the one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include <QDir>
#include <QFile>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(FuzzCorpus, EverySeedRunsThroughTheTarget) {
    static int argc = 1;
    static char name[] = "replay_fuzz_corpus";
    static char* arguments[] = {name, nullptr};
    static char** argv = arguments;
    LLVMFuzzerInitialize(&argc, &argv);

    const QDir corpus(QStringLiteral(TALVIK_FUZZ_CORPUS));
    const QStringList seeds = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(seeds.isEmpty()) << "no seeds in " << TALVIK_FUZZ_CORPUS;
    for (const QString& seed : seeds) {
        QFile file(corpus.filePath(seed));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << seed.toStdString();
        const QByteArray bytes = file.readAll();
        std::fprintf(stderr, "seed %s (%lld bytes)\n", qPrintable(seed), static_cast<long long>(bytes.size()));
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                         static_cast<size_t>(bytes.size())),
                  0)
            << seed.toStdString();
    }
}

}  // namespace
