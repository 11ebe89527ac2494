// The viewer's executable: until the application lands it opens the main window and waits for it to close.
#include <SDL.h>

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    SDL_Log("Zelmora: %s", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("Zelmora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024, 768,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_MAXIMIZED);
  if (!window) {
    SDL_Log("Zelmora: %s", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_Event event;
  while (SDL_WaitEvent(&event)) {
    if (event.type == SDL_QUIT) break;
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
