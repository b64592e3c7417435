// Placed before Qt's include folders for the core libraries only: any Qt Widgets header pulls in
// this one first, so a widget include in the core stops the build here.
#error "Qt Widgets belong to the GUI layer (src/ui); the core libraries must not include them."
