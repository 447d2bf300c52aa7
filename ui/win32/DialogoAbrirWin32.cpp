#include "DialogoAbrirWin32.h"

#include <dlgs.h>

#include <vector>

#include "TextoWin32.h"

namespace tildora::win32 {

namespace {

// The file-title buffer, which the program does not use, as the record has always had it.
constexpr std::size_t kLargoTitulo = 255;

// The controls of the classic dialog that carry words, by their documented identifiers.
struct Rotulo {
  int id;
  const wchar_t* texto;
};
constexpr Rotulo kRotulos[] = {
    {stc4, L"Buscar &en:"},  {stc3, L"&Nombre:"},  {stc2, L"&Tipo:"},        {IDOK, L"&Abrir"},
    {IDCANCEL, L"Cancelar"}, {pshHelp, L"Ay&uda"}, {chx1, L"Sólo &lectura"},
};

// While the dialog runs, a hook on this thread words each dialog box as it comes up.
class TextosEspanoles {
 public:
  TextosEspanoles()
      : gancho_(::SetWindowsHookExW(WH_CBT, &Gancho, nullptr, ::GetCurrentThreadId())) {}
  ~TextosEspanoles() {
    if (gancho_) ::UnhookWindowsHookEx(gancho_);
  }
  TextosEspanoles(const TextosEspanoles&) = delete;
  TextosEspanoles& operator=(const TextosEspanoles&) = delete;

 private:
  static LRESULT CALLBACK Gancho(int codigo, WPARAM w, LPARAM l) {
    if (codigo == HCBT_ACTIVATE) {
      const auto dialogo = reinterpret_cast<HWND>(w);
      wchar_t clase[16] = {};
      ::GetClassNameW(dialogo, clase, 16);
      if (std::wstring_view(clase) == L"#32770") {
        for (const Rotulo& rotulo : kRotulos) {
          if (const HWND control = ::GetDlgItem(dialogo, rotulo.id)) {
            ::SetWindowTextW(control, rotulo.texto);
          }
        }
      }
    }
    return ::CallNextHookEx(nullptr, codigo, w, l);
  }

  HHOOK gancho_;
};

}  // namespace

capa::Eleccion AbrirFichero(BOOL(WINAPI* elegir)(LPOPENFILENAMEW), HWND propietario,
                            HINSTANCE instancia, const capa::DialogoAbrir& dialogo) {
  // Each description and its patterns end in a NUL; the string's own NUL ends the list.
  std::wstring filtro;
  for (const capa::Filtro& f : dialogo.filtros) {
    filtro += Utf16(f.descripcion) + L'\0' + Utf16(f.patrones) + L'\0';
  }
  // The file buffer starts empty, or its text would stand in the name field.
  std::vector<wchar_t> fichero(static_cast<std::size_t>(dialogo.maxFichero), L'\0');
  std::vector<wchar_t> nombre(kLargoTitulo, L' ');
  nombre.back() = L'\0';
  const std::wstring inicial = Utf16(dialogo.dirInicial), titulo = Utf16(dialogo.titulo);

  OPENFILENAMEW registro{};
  registro.lStructSize = OPENFILENAME_SIZE_VERSION_400W;  // 76 bytes, as Windows published it
  registro.hwndOwner = propietario;
  registro.hInstance = instancia;
  registro.lpstrFilter = filtro.c_str();
  registro.lpstrFile = fichero.data();
  registro.nMaxFile = static_cast<DWORD>(fichero.size());
  registro.lpstrFileTitle = nombre.data();
  registro.nMaxFileTitle = static_cast<DWORD>(nombre.size());
  registro.lpstrInitialDir = inicial.c_str();
  registro.lpstrTitle = titulo.c_str();
  registro.Flags = dialogo.banderas;

  const TextosEspanoles textos;
  if (!elegir(&registro)) {
    return {::CommDlgExtendedError() == FNERR_BUFFERTOOSMALL ? capa::Eleccion::Tipo::Larga
                                                             : capa::Eleccion::Tipo::Nada,
            {}};
  }
  // Windows moves the current directory to the chosen file's folder; Wine does not.
  const std::wstring elegido = fichero.data();
  const auto barra = elegido.find_last_of(L"\\/");
  if (barra != std::wstring::npos) {
    ::SetCurrentDirectoryW(elegido.substr(0, barra == 2 && elegido[1] == L':' ? 3 : barra).c_str());
  }
  return {capa::Eleccion::Tipo::Ruta, Utf8(elegido)};
}

}  // namespace tildora::win32
