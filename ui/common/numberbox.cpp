// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/common/numberbox.h"

#include "core/text/conversions.h"

#include <QLineEdit>
#include <QValidator>

using namespace core;

namespace {

// A validator may rewrite the text it is given; the box then takes the rewritten text, also from an input method.
class NumberFold final : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override
    {
        const QString folded = foldNumberText(input);
        if (folded != input) {
            pos = int(foldNumberText(input.left(pos)).size());
            input = folded;
        }
        return Acceptable;
    }
};

} // namespace

void makeNumberBox(QLineEdit* box)
{
    box->setValidator(new NumberFold(box));
}
