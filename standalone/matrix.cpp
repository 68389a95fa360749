// The 3x3 matrix operations, row-vector convention: a point p becomes p * a * b.
#include <cstring>

#include "standalone/host_state.h"
#include "standalone/rounding.h"

namespace emfsrc::detail {

namespace {

// Row-major 3x3 in elements 0 ... 8; the third column is always 0, 0, 1. Only the six affine
// elements are read back, so a matrix whose elements 0, 4, 6, 7 the reader wrote directly into
// a zero-filled block still means what it says.
enum Element { M11 = 0, M12 = 1, M13 = 2, M21 = 3, M22 = 4, M23 = 5, DX = 6, DY = 7, M33 = 8 };

void matrixSet(double m11, double m12, double m21, double m22, double dx, double dy, Matrix* m) {
    if (!m) return;
    std::memset(m, 0, sizeof *m);
    m->element[M11] = m11;
    m->element[M12] = m12;
    m->element[M21] = m21;
    m->element[M22] = m22;
    m->element[DX] = dx;
    m->element[DY] = dy;
    m->element[M33] = 1.0;
}

void matrixIdentity(Matrix* m) {
    matrixSet(1.0, 0.0, 0.0, 1.0, 0.0, 0.0, m);
}

void matrixMultiply(Matrix* a, const Matrix* b) {
    if (!a || !b) return;
    const double* x = a->element;
    const double* y = b->element;
    // Computed into locals first: a and b may be the same block.
    double m11 = x[M11] * y[M11] + x[M12] * y[M21];
    double m12 = x[M11] * y[M12] + x[M12] * y[M22];
    double m21 = x[M21] * y[M11] + x[M22] * y[M21];
    double m22 = x[M21] * y[M12] + x[M22] * y[M22];
    double dx = x[DX] * y[M11] + x[DY] * y[M21] + y[DX];
    double dy = x[DX] * y[M12] + x[DY] * y[M22] + y[DY];
    a->element[M11] = m11;
    a->element[M12] = m12;
    a->element[M13] = 0.0;
    a->element[M21] = m21;
    a->element[M22] = m22;
    a->element[M23] = 0.0;
    a->element[DX] = dx;
    a->element[DY] = dy;
    a->element[M33] = 1.0;
}

void matrixMapPoint(Point* point, const Matrix* m) {
    if (!point || !m) return;
    double x = point->x;
    double y = point->y;
    const double* e = m->element;
    // Most mappings only scale and shift. Then y * m21 and x * m12 are zeros, and adding a zero
    // changes at most the sign of a zero sum, which rounds to 0 either way: the short form
    // gives the same coordinates. A NaN element fails the test and takes the full form.
    if (e[M12] == 0.0 && e[M21] == 0.0) {
        point->x = roundToI32(x * e[M11] + e[DX]);
        point->y = roundToI32(y * e[M22] + e[DY]);
        return;
    }
    point->x = roundToI32(x * e[M11] + y * e[M21] + e[DX]);
    point->y = roundToI32(x * e[M12] + y * e[M22] + e[DY]);
}

}  // namespace

void installMatrix(HostServices& table) {
    table.matrixIdentity = matrixIdentity;
    table.matrixMultiply = matrixMultiply;
    table.matrixSet = matrixSet;
    table.matrixMapPoint = matrixMapPoint;
}

}  // namespace emfsrc::detail
