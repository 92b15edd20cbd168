#pragma once

class QQuickItem;

namespace mervanta {

// Puts the chat list's rows (the children of `rows` named "chatRow") in
// reading order among their siblings: the highest index, the oldest message
// at the top of this list that grows upward, first. The keyboard's Tab
// follows the order of an item's children, which for a list's rows is the
// order they were made in (here mostly newest first, and rows made while
// scrolling go last); in reading order it reads the bubbles' controls from
// the top down. Other children keep their places relative to each other;
// nothing moves when the rows are in order already.
void keepRowsInReadingOrder(QQuickItem* rows);

} // namespace mervanta
