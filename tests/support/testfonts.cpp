// SPDX-License-Identifier: GPL-3.0-or-later
#include <tests/support/testfonts.h>

#include <QFontDatabase>

namespace Mq::Core::TestFonts {

namespace {

// Builds every test face the same way: hinting off and font merging off, so text is shaped only
// from the named family and is never filled in from another installed face.
QFont makeFont(const QString &family, int pixelSize)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

} // namespace

bool LoadTestFonts()
{
    // The static lambda runs on the first call only; later calls return its stored result without
    // registering the files again.
    static const bool loaded = [] {
        bool ok = true;
        // The call comes before "&& ok", so every file is still tried after one fails, and the
        // result is false if any file failed to register.
        for (const char *file : {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                                 "/usr/share/fonts/truetype/liberation/LiberationSans-Italic.ttf",
                                 "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf",
                                 "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                 "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf"})
            ok = QFontDatabase::addApplicationFont(QString::fromLatin1(file)) >= 0 && ok;
        return ok;
    }();
    return loaded;
}

QFont SansFont(int pixelSize)
{
    return makeFont(QStringLiteral("Liberation Sans"), pixelSize);
}

QFont FallbackFont(int pixelSize)
{
    return makeFont(QStringLiteral("DejaVu Sans"), pixelSize);
}

} // namespace Mq::Core::TestFonts
