.pragma library

// What the view tests give failOnWarning(): every warning fails the test that
// printed it, except two that Qt 6.4 prints about its own bookkeeping.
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
//
// Qt Multimedia turns a video frame into an image with the GPU where the
// platform offers a graphics API and says once per thread, as
// "QRhi* initializeRHI(QRhi*) : No RHI backend. Using CPU conversion.", when
// it converts on the CPU instead, as it does on the tests' offscreen
// platform (a camera preview drawn in software converts its frames).
var anyViewWarning = new RegExp("^(?!QUnifiedTimer::stopAnimationDriver: driver is not running$"
                                + "|QRhi\\* initializeRHI\\(QRhi\\*\\) : No RHI backend\\. Using CPU conversion\\.$)")
