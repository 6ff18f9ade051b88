// The page's own texts in each language the page is built with. A language the table lacks, or
// a text it lacks, is shown in English.
var PageTexts = {
  cs: {
    name: 'Čeština',
    title: 'Kelvora',
    language: 'Jazyk',
    soundOn: 'Zvuk: zapnutý',
    soundOff: 'Zvuk: vypnutý',
    fullScreen: 'Celá obrazovka',
    leaveFullScreen: 'Zpět do okna',
    help: 'Myš: nabídky a obchod · šipky nebo H J K L: chůze · Z nebo mezerník: střelba · ' +
          'Alt+Enter: celá obrazovka · Esc: konec',
    loading: 'Načítání…',
    again: 'Stiskněte klávesu pro novou hru',
    failed: 'Hru se nepodařilo spustit',
    version: 'verze',
    walk: 'Chůze',
    fire: 'Palba'
  },
  en: {
    name: 'English',
    title: 'Kelvora',
    language: 'Language',
    soundOn: 'Sound: on',
    soundOff: 'Sound: off',
    fullScreen: 'Full screen',
    leaveFullScreen: 'Leave full screen',
    help: 'Mouse: menus and armoury · arrows or H J K L: walk · Z or Space: fire · ' +
          'Alt+Enter: full screen · Esc: quit',
    loading: 'Loading…',
    again: 'Press a key for a new game',
    failed: 'The game could not start',
    version: 'version',
    walk: 'Walk',
    fire: 'Fire'
  },
  sk: {
    name: 'Slovenčina',
    title: 'Kelvora',
    language: 'Jazyk',
    soundOn: 'Zvuk: zapnutý',
    soundOff: 'Zvuk: vypnutý',
    fullScreen: 'Celá obrazovka',
    leaveFullScreen: 'Späť do okna',
    help: 'Myš: ponuky a zbrojnica · šípky alebo H J K L: chôdza · Z alebo medzerník: streľba · ' +
          'Alt+Enter: celá obrazovka · Esc: koniec',
    loading: 'Načítava sa…',
    again: 'Stlačte kláves pre novú hru',
    failed: 'Hru sa nepodarilo spustiť',
    version: 'verzia',
    walk: 'Chôdza',
    fire: 'Paľba'
  },
  pl: {
    name: 'Polski',
    title: 'Kelvora',
    language: 'Język',
    soundOn: 'Dźwięk: włączony',
    soundOff: 'Dźwięk: wyłączony',
    fullScreen: 'Pełny ekran',
    leaveFullScreen: 'Wróć do okna',
    help: 'Mysz: menu i zbrojownia · strzałki lub H J K L: chód · Z lub spacja: strzał · ' +
          'Alt+Enter: pełny ekran · Esc: koniec',
    loading: 'Wczytywanie…',
    again: 'Naciśnij klawisz, aby zacząć nową grę',
    failed: 'Nie udało się uruchomić gry',
    version: 'wersja',
    walk: 'Chód',
    fire: 'Ogień'
  },
  de: {
    name: 'Deutsch',
    title: 'Kelvora',
    language: 'Sprache',
    soundOn: 'Ton: an',
    soundOff: 'Ton: aus',
    fullScreen: 'Vollbild',
    leaveFullScreen: 'Vollbild verlassen',
    help: 'Maus: Menüs und Waffenkammer · Pfeiltasten oder H J K L: gehen · Z oder Leertaste: ' +
          'schießen · Alt+Enter: Vollbild · Esc: beenden',
    loading: 'Wird geladen…',
    again: 'Für ein neues Spiel eine Taste drücken',
    failed: 'Das Spiel konnte nicht gestartet werden',
    version: 'Version',
    walk: 'Gehen',
    fire: 'Feuer'
  },
  fr: {
    name: 'Français',
    title: 'Kelvora',
    language: 'Langue',
    soundOn: 'Son\u00a0: activé',
    soundOff: 'Son\u00a0: coupé',
    fullScreen: 'Plein écran',
    leaveFullScreen: 'Quitter le plein écran',
    help: 'Souris\u00a0: menus et armurerie · flèches ou H J K L\u00a0: marche · Z ou Espace\u00a0: tir · ' +
          'Alt+Entrée\u00a0: plein écran · Échap\u00a0: quitter',
    loading: 'Chargement…',
    again: 'Appuyez sur une touche pour une nouvelle partie',
    failed: 'Le jeu n\u2019a pas pu démarrer',
    version: 'version',
    walk: 'Marche',
    fire: 'Tir'
  },
  es: {
    name: 'Español',
    title: 'Kelvora',
    language: 'Idioma',
    soundOn: 'Sonido: activado',
    soundOff: 'Sonido: desactivado',
    fullScreen: 'Pantalla completa',
    leaveFullScreen: 'Salir de pantalla completa',
    help: 'Ratón: menús y armería · flechas o H J K L: andar · Z o Espacio: disparar · ' +
          'Alt+Intro: pantalla completa · Esc: salir',
    loading: 'Cargando…',
    again: 'Pulse una tecla para una nueva partida',
    failed: 'No se ha podido iniciar el juego',
    version: 'versión',
    walk: 'Andar',
    fire: 'Disparo'
  },
  it: {
    name: 'Italiano',
    title: 'Kelvora',
    language: 'Lingua',
    soundOn: 'Audio: attivo',
    soundOff: 'Audio: disattivato',
    fullScreen: 'Schermo intero',
    leaveFullScreen: 'Esci da schermo intero',
    help: 'Mouse: menu e armeria · frecce o H J K L: movimento · Z o Spazio: fuoco · ' +
          'Alt+Invio: schermo intero · Esc: esci',
    loading: 'Caricamento…',
    again: 'Premete un tasto per una nuova partita',
    failed: 'Impossibile avviare il gioco',
    version: 'versione',
    walk: 'Movimento',
    fire: 'Fuoco'
  },
  pt: {
    name: 'Português do Brasil',
    title: 'Kelvora',
    language: 'Idioma',
    soundOn: 'Som: ligado',
    soundOff: 'Som: desligado',
    fullScreen: 'Tela cheia',
    leaveFullScreen: 'Sair da tela cheia',
    help: 'Mouse: menus e arsenal · setas ou H J K L: andar · Z ou Espaço: atirar · ' +
          'Alt+Enter: tela cheia · Esc: sair',
    loading: 'Carregando…',
    again: 'Pressione uma tecla para um novo jogo',
    failed: 'Não foi possível iniciar o jogo',
    version: 'versão',
    walk: 'Andar',
    fire: 'Tiro'
  },
  ru: {
    name: 'Русский',
    title: 'Kelvora',
    language: 'Язык',
    soundOn: 'Звук: включён',
    soundOff: 'Звук: выключен',
    fullScreen: 'Полный экран',
    leaveFullScreen: 'Выйти из полного экрана',
    help: 'Мышь: меню и оружейная · стрелки или H J K L: движение · Z или пробел: огонь · ' +
          'Alt+Enter: полный экран · Esc: выход',
    loading: 'Загрузка…',
    again: 'Нажмите любую клавишу, чтобы начать новую игру',
    failed: 'Не удалось запустить игру',
    version: 'версия',
    walk: 'Движение',
    fire: 'Огонь'
  },
  uk: {
    name: 'Українська',
    title: 'Kelvora',
    language: 'Мова',
    soundOn: 'Звук: увімкнено',
    soundOff: 'Звук: вимкнено',
    fullScreen: 'Повний екран',
    leaveFullScreen: 'Вийти з повного екрана',
    help: 'Миша: меню та зброярня · стрілки або H J K L: рух · Z або пробіл: вогонь · ' +
          'Alt+Enter: повний екран · Esc: вихід',
    loading: 'Завантаження…',
    again: 'Натисніть будь-яку клавішу, щоб почати нову гру',
    failed: 'Не вдалося запустити гру',
    version: 'версія',
    walk: 'Рух',
    fire: 'Вогонь'
  },
  hu: {
    name: 'Magyar',
    title: 'Kelvora',
    language: 'Nyelv',
    soundOn: 'Hang: be',
    soundOff: 'Hang: ki',
    fullScreen: 'Teljes képernyő',
    leaveFullScreen: 'Kilépés a teljes képernyőből',
    help: 'Egér: menük és fegyvertár · nyilak vagy H J K L: mozgás · Z vagy szóköz: tűz · ' +
          'Alt+Enter: teljes képernyő · Esc: kilépés',
    loading: 'Betöltés…',
    again: 'Új játékhoz nyomjon meg egy billentyűt',
    failed: 'A játékot nem sikerült elindítani',
    version: 'verzió',
    walk: 'Mozgás',
    fire: 'Tűz'
  }
};

// A browser language the page is not built with, and the built one its speakers read best.
var PageLanguageStandIns = { sk: 'cs' };
