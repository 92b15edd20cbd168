.pragma library

// What the view tests give failOnWarning(): every warning fails the test that
// printed it, except one that Qt 6.4 prints about its own bookkeeping.
//
// Qt's animation clock stops its driver while only timers run (a text
// field's blinking cursor is one) and counts the time with a plain timer.
// When the last such timer stops and another starts in the same pass of the
// event loop (the focus going from one field to another, or from a view that
// goes to one that comes), the clock's queued stop runs before the queued
// start and stops the driver a second time, which it reports as
// "QUnifiedTimer::stopAnimationDriver: driver is not running". Nothing is
// lost: the pending start restarts the clock. Later Qt versions check the
// pending start first.
var anyViewWarning = /^(?!QUnifiedTimer::stopAnimationDriver: driver is not running$)/
