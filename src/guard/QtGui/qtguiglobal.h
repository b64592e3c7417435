// Placed before Qt's include folders for the core libraries only: the core runs without a display
// and links Qt Core alone.
#error "Qt GUI belongs to the GUI layer (src/ui); the core libraries must not include it."
