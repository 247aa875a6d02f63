// SPDX-License-Identifier: GPL-3.0-or-later
// The reader-board logic of media/boards as the main timer's IReaderBoard. The form is not owned
// and must outlive the adapter or be detached first; without a form no board is open. Main thread
// only.
#pragma once

#include "runningtime.h"

namespace Mq::Media {
class TTimeCodeCardForm;
}

namespace Mq::App {

class CardFormBoard final : public IReaderBoard
{
public:
    CardFormBoard() = default;
    explicit CardFormBoard(Media::TTimeCodeCardForm &form) : m_form(&form) {}
    // The form read from now on; null: none.
    void Attach(Media::TTimeCodeCardForm *form) { m_form = form; }
    int ReaderKind() const override;
    QString TimeCodeText() const override;
    void ReadTimeCode() override;
    void Resync() override;

private:
    Media::TTimeCodeCardForm *m_form = nullptr;
};

} // namespace Mq::App
