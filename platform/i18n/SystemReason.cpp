/*
 * Turns an errno value into a Spanish message id and translates it with _(), so the result follows
 * the language and text domain current at the call. The caller passes the value in, so errno may
 * change meanwhile.
 */
#include "SystemReason.h"

#include <cerrno>
#include <cstring>

#include "Translation.h"

namespace i18n {

std::string systemReason(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return _("Permiso denegado");
    case ENOENT:
      return _("No existe el archivo o el directorio");
    case ENOSPC:
      return _("No queda espacio en el dispositivo");
    case EDQUOT:
      return _("Se ha excedido la cuota de disco");
    case EROFS:
      return _("Sistema de archivos de solo lectura");
    case EIO:
      return _("Error de entrada/salida");
    case EISDIR:
      return _("Es un directorio");
    case ENOTDIR:
      return _("No es un directorio");
    case EEXIST:
      return _("El archivo ya existe");
    case EBUSY:
      return _("El dispositivo o recurso está ocupado");
    case EMFILE:
    case ENFILE:
      return _("Demasiados archivos abiertos");
    case ENAMETOOLONG:
      return _("Nombre de archivo demasiado largo");
    default:
      // The C library's text does not pass through the catalogues; it is copied into the returned
      // string.
      return std::strerror(error);
  }
}

}  // namespace i18n
