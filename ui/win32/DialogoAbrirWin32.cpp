#include "DialogoAbrirWin32.h"

#include <dlgs.h>

#include <vector>

#include "TextoWin32.h"

namespace tildora::win32 {

namespace {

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

std::optional<std::string> AbrirFichero(BOOL(WINAPI* elegir)(LPOPENFILENAMEA), HWND propietario,
                                        HINSTANCE instancia, const capa::DialogoAbrir& dialogo) {
  // Each description and its patterns end in a NUL; the string's own NUL ends the list.
  std::string filtro;
  for (const capa::Filtro& f : dialogo.filtros) {
    filtro += Ansi(f.descripcion) + '\0' + Ansi(f.patrones) + '\0';
  }
  // Buffers of spaces with a terminating NUL, as long as the dialog may fill.
  const auto largo = static_cast<std::size_t>(dialogo.maxFichero);
  std::vector<char> fichero(largo, ' '), nombre(largo, ' ');
  fichero.back() = nombre.back() = '\0';
  const std::string inicial = Ansi(dialogo.dirInicial), titulo = Ansi(dialogo.titulo);

  OPENFILENAMEA registro{};
  registro.lStructSize = OPENFILENAME_SIZE_VERSION_400A;  // 76 bytes, as Windows published it
  registro.hwndOwner = propietario;
  registro.hInstance = instancia;
  registro.lpstrFilter = filtro.c_str();
  registro.lpstrFile = fichero.data();
  registro.nMaxFile = static_cast<DWORD>(largo);
  registro.lpstrFileTitle = nombre.data();
  registro.nMaxFileTitle = static_cast<DWORD>(largo);
  registro.lpstrInitialDir = inicial.c_str();
  registro.lpstrTitle = titulo.c_str();
  registro.Flags = dialogo.banderas;

  const TextosEspanoles textos;
  if (!elegir(&registro)) return std::nullopt;
  // Windows moves the current directory to the chosen file's folder; Wine does not.
  const std::string elegido = fichero.data();
  const auto barra = elegido.find_last_of("\\/");
  if (barra != std::string::npos) {
    ::SetCurrentDirectoryA(elegido.substr(0, barra == 2 && elegido[1] == ':' ? 3 : barra).c_str());
  }
  return Utf8DeAnsi(elegido);
}

}  // namespace tildora::win32
