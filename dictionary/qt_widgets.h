// Small pieces the schema generator's windows share.
#pragma once

#include <string_view>

#include <QPushButton>
#include <QString>

namespace zk::dictionary_widgets {

inline QString q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// A push button whose object name is its caption, so tests find it by caption.
inline QPushButton* button(const char* caption, QWidget* parent) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(caption));
    return b;
}

}  // namespace zk::dictionary_widgets
